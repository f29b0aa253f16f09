// The window's actions: from the entries to the engine, and a result onto the screen and the
// console. All run on the GUI thread and block the window while the engine runs; the window
// draws, the actions only change what the widgets show.
//
// "Delete copies" takes two presses: the first shows the plan and keeps it as the pending
// deletion, the second removes exactly that plan's copies. Every other action, an edit of an
// entry or the check box, and Escape drop the pending deletion.
#pragma once

#include <string>

#include "app/front/window_runs.h"
#include "app/gui/action_args.h"

// Puts the last line of `shown` (in the window's visible form) into the summary label.
void set_summary(const std::string& shown);

// Echoes the console's result as print_result does, then shows it: the view gets the shown text
// and the error lines, the status label the status, the summary label the summary or the last
// error line. Every name and line appears in its visible form.
void show_result(const WindowResult& result, const std::string& status);

// Called once the status line says that an action runs, before the engine blocks the window:
// the window shows that frame.
using ShowRunning = void (*)();

// Runs a scan, a plan or a step of a deletion from the entries; a refused entry shows its error
// instead and runs nothing. The caller redraws the window afterwards.
void run_action(GuiAction action, ShowRunning show_running);

// Runs the self-test and shows its result with the status "selftest: rc N".
void run_gui_selftest(ShowRunning show_running);

// Shows the example result, with status unchanged in the status label.
void show_mock(const std::string& status);

// Whether a first press of "Delete copies" left a plan for the second press to delete.
bool delete_pending();

// Forgets the pending deletion; when there was one, the status line says that nothing was
// removed. True when there was one.
bool drop_pending_delete();
