// SIGINT and SIGTERM while a conversion runs: the running tool is told as well, no further tool
// starts, the conversion's private directory is removed, and then the process ends by the signal
// as it would have at once.
#pragma once

#include <sys/types.h>

namespace zolvowrap {

// From now on SIGINT and SIGTERM are noted instead of ending the process.
void catch_stop_signals();

// The stop signal that came since catch_stop_signals, 0 for none: no tool should start then.
int stop_signal();

// The child now running (0: none); a stop signal that comes, or came, is passed on to it.
void watch_child(pid_t child);

// For the clean-up: the two signals are ignored, by the tools it runs too, and stop_signal is 0
// again. Returns the stop signal that came before, 0 for none.
int ignore_stop_signals();

// Puts the handlers found by catch_stop_signals back; a non-zero `signal` then ends the process.
void restore_stop_signals(int signal);

}  // namespace zolvowrap
