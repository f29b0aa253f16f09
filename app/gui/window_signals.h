// Stop signals in a window run that has no sampling thread to take them (no --logging, no
// --screenshot). Such a run ends by the signal itself, at once, as a program that never asked
// for it would; but a deletion echoes its lines only once it has ended, so one that a signal cut
// off would leave files gone without their record. A thread of its own therefore takes SIGINT,
// SIGTERM and SIGHUP, lets a running deletion end as a stop signal ends it elsewhere
// (finish_removal_before_stop), and then ends the process by the signal that came.
#pragma once

// Call before any other thread starts: every later thread inherits these signals blocked, so
// the signal thread is the one that gets them. A program the window starts would inherit them
// blocked too; it starts none. A signal ignored at start (nohup, a background job) stays
// ignored. Does nothing when the sampling thread takes the signals.
void take_window_stop_signals();
