// The window's actions: from the entries to the engine, and a Result onto the screen and the
// console. All run on the GUI thread and block the window while the engine runs.
#pragma once

#include <string>

#include "app/base/result.h"

// Puts the last line of text (drawable, at most 110 characters) into the summary label.
void set_summary(const std::string& text);

// Echoes the result to the console as print_result does, then shows it: the view gets the text
// and the error lines, the status label the status, the summary label the summary or the last
// error line.
void show_result(const Result& result, const std::string& status);

// Runs a scan (0), a plan (1) or a deletion (any other value) from the entries; a refused entry
// shows its error instead and runs nothing. The caller redraws the window.
void run_action(int action);

// Shows the example result, with status unchanged in the status label.
void show_mock(const std::string& status);
