// The window's actions: from the entries to the engine, and a result onto the screen and the
// console. The engine runs on the worker thread (action_worker.h); these functions run on the
// event thread, start the work, show its progress and its end, and only change what the widgets
// show: the window draws.
//
// One action runs at a time. While it runs, the other buttons and Return in the entries only say
// so in the status line; Escape, or a second press of the running action's own button, stops a
// scan, a plan or a deletion (the self-test is short and ends by itself).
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

// Starts a scan, a plan or a step of a deletion from the entries; a refused entry shows its error
// instead and runs nothing. While an action runs, says so instead, or stops it when this is a
// second press of its button (`pressed_again`). The caller redraws the window afterwards.
void run_action(GuiAction action, bool pressed_again);

// Starts the self-test, whose end shows with the status "selftest: rc N".
void run_gui_selftest();

// Shows the example result, with status unchanged in the status label.
void show_mock(const std::string& status);

// Whether an action runs; the event loop then takes the worker's messages to these two.
bool action_running();
// A tick: the status line shows the counts so far, the summary line the time taken.
void show_action_progress();
// The worker is done: shows how the action ended.
void finish_action();

// Asks the running action to stop (Escape); true when one runs, whose status then says so.
bool stop_action();
// The window is closing: a running action is stopped and given up to `wait_ms` to end, a
// deletion (and the short self-test) as long as it needs, so that every removal made is echoed.
// A scan or plan that has not ended by then is left to the end of the process; it changes nothing.
void end_action_for_close(int wait_ms);

// Whether a first press of "Delete copies" left a plan for the second press to delete.
bool delete_pending();

// Forgets the pending deletion; when there was one, the status line says that nothing was
// removed. True when there was one. During the first press's plan, its plan will not be kept.
bool drop_pending_delete();
