// The background services of a windowed run: the sampling thread behind --logging and
// --screenshot, the stop signals, and the one way the process ends while that thread runs.
//
// What the window does, in order:
//   1. create the main window, then ov_start_common(display, window), before mapping it;
//   2. draw every frame with the display lock held for the whole frame
//      (XLockDisplay ... XUnlockDisplay), so a screenshot never sees half a frame, and call
//      ov_frame_drawn() after each complete frame: the screenshot is taken two seconds after
//      the thread started, but not before the first complete frame (at most ten seconds);
//   3. on close: ov_lock_end() before touching the display or the log, then free what it likes
//      and close the display, then ov_end_process(0). Never call ov_lock_end while holding the
//      display lock.
// Without --logging and --screenshot nothing starts; the close path works the same either way.
#pragma once

#include <string>
#include <vector>

#include "winx11/x11_win32.h"

// Starts the services when g_opts asks for a log or a screenshot; otherwise does nothing.
// Opens the log (application name and columns as given to ov_options_parse), installs the
// SIGINT, SIGTERM and SIGHUP handlers and starts the detached thread. Ends the process with an
// "error: " line and status 1 when the screenshot's target can only be refused (a link, FIFO,
// device, directory or socket), or status 2 when the log cannot be opened or the thread cannot
// start. A log line that cannot be written later is reported once on standard error, and the
// run then ends with status 1 however it ends.
void ov_start_common(Display* display, Window window);

// True when g_opts asks for a log or a screenshot: ov_start_common then takes SIGINT, SIGTERM
// and SIGHUP, and no one else may. Known once the options are parsed.
bool ov_takes_stop_signals();

// Called on the sampling thread when a stop signal arrived, before it takes the end lock and
// ends the process: the application lets work that must end whole (and leave its record) end
// there first. Set it before ov_start_common; nullptr (the default) ends the process at once.
void ov_set_before_stop(void (*hook)());

// Called by the window after each complete frame; safe from any thread, cheap.
void ov_frame_drawn();

// Keeps the sampling thread from starting a screenshot or a stop, or waits until the one in
// progress has ended the process. Held until the process ends; a second call from the same
// thread does nothing.
void ov_lock_end();

// Closes the log (its "shutdown" line), flushes the standard streams and ends the process with
// `status` (1 instead of 0 when the log lost a line) without running static destructors, which
// the sampling thread may still be using.
// Takes the end lock first when the caller does not hold it yet.
[[noreturn]] void ov_end_process(int status);

// The current values of the log's columns: bytes free to unprivileged users and bytes used on
// the file system holding "/", in decimal; both "0" when it cannot be queried.
std::vector<std::string> ov_log_values();

// Closes the log under its lock; the "shutdown" line is written at most once (and a failure to
// write it reported like any other failed log line).
void ov_close_logger();
