// The stop request: SIGINT, SIGTERM and SIGHUP set a flag and wake the sampling thread through
// a self-pipe.
#pragma once

#include <atomic>

// 1 once a stop signal arrived.
extern std::atomic<int> g_ov_stop;
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

// The self-pipe: read end, write end; -1 when there is none. The byte a handler writes is never
// read, so once stopped every later wait on the read end ends at once.
struct OvWaitPipe {
  int read_end = -1;
  int write_end = -1;
};
extern OvWaitPipe g_ov_wait;

// Creates the self-pipe, non-blocking (a handler must never block on a full pipe) and closed
// on exec. False, leaving both ends at -1, when it cannot be made.
bool ov_open_wait_pipe();

// The handler itself: sets g_ov_stop, writes one byte to the pipe when there is one, and
// leaves errno as the interrupted code had it.
void ov_stop_handler(int signal_number);

// Installs ov_stop_handler for SIGTERM, SIGINT and SIGHUP (a closed terminal), restarting
// interrupted system calls. A SIGHUP ignored at start (nohup) stays ignored.
void ov_install_stop_handlers();
