#include "framework/stop_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

std::atomic<int> g_ov_stop{0};
OvWaitPipe g_ov_wait;

bool ov_open_wait_pipe() {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  g_ov_wait.read_end = ends[0];
  g_ov_wait.write_end = ends[1];
  return true;
}

void ov_stop_handler(int) {
  const int saved_errno = errno;
  g_ov_stop.store(1);
  if (g_ov_wait.write_end >= 0) {
    const char wake = 1;
    ssize_t written = write(g_ov_wait.write_end, &wake, 1);
    (void)written;  // a full pipe already wakes the thread
  }
  errno = saved_errno;
}

void ov_install_stop_handlers() {
  struct sigaction action {};
  action.sa_handler = ov_stop_handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // A hang-up that was ignored at start (nohup) stays ignored: the run is meant to outlive
  // its terminal.
  struct sigaction hangup {};
  if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN)
    sigaction(SIGHUP, &action, nullptr);
}
