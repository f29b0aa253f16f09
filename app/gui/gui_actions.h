// The window's actions: from the entries to the engine, and a Result onto the screen and the
// console. All run on the GUI thread and block the window while the engine runs; the window
// draws, the actions only change what the widgets show.
#pragma once

#include <string>

#include "app/base/result.h"
#include "app/gui/action_args.h"

// Puts the last line of text (drawable, at most 110 characters) into the summary label.
void set_summary(const std::string& text);

// Echoes the result to the console as print_result does, then shows it: the view gets the text
// and the error lines, the status label the status, the summary label the summary or the last
// error line.
void show_result(const Result& result, const std::string& status);

// Called once the status line says that an action runs, before the engine blocks the window:
// the window shows that frame.
using ShowRunning = void (*)();

// Runs a scan, a plan or a deletion from the entries; a refused entry shows its error instead
// and runs nothing. The caller redraws the window afterwards.
void run_action(GuiAction action, ShowRunning show_running);

// Runs the self-test and shows its result with the status "selftest: rc N".
void run_gui_selftest(ShowRunning show_running);

// Shows the example result, with status unchanged in the status label.
void show_mock(const std::string& status);
