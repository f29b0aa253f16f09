// Work off the event thread: one action at a time runs on a worker thread while the event thread
// goes on serving the window.
//
// Who owns what: the widgets, the style manager, the pending deletion and everything drawn
// belong to the event thread alone. The work gets what it needs by value (arguments, a plan to
// delete), runs the engine on records of its own (a window run makes its own file table) and
// hands back a WorkOutcome, under this module's lock. Beyond that, the two threads share only
// the engine's counters and its stop request (app/base). The worker wakes the event thread with
// ClientMessages to the window: ticks while the work runs, for the progress in the status line,
// and one when it is done. Console output stays on the event thread, so the echo keeps its order.
#pragma once

#include <functional>

#include "app/front/window_runs.h"
#include "winx11/x11_win32.h"

struct WorkOutcome {
  WindowResult result;
  ShownPlan plan;  // a window run's plan, for the first press of "Delete copies"
};
using Work = std::function<WorkOutcome()>;

// Ticks come this often while work runs: the status line changes eight times a second.
constexpr int kTickMs = 125;

// Starts `work` on the worker thread, messages going to `window`; nothing may be running.
void start_work(Display* display, Window window, Work work);
bool work_running();
// Seconds since the running (or last) work started.
double work_seconds();

// What a message the event loop took means for the work.
enum class WorkMessage { none, tick, done };
WorkMessage work_message(const XEvent& event);

// After the done message (or once wait_for_work said so): the outcome, the threads joined.
WorkOutcome take_outcome();

// Waits up to timeout_ms (-1: as long as it takes) for the running work to end; true when it has.
bool wait_for_work(int timeout_ms);
