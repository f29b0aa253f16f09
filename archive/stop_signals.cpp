#include "archive/stop_signals.h"

#include <signal.h>

namespace zolvowrap {

namespace {

volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_child = 0;
struct sigaction g_saved[2];
const int kSignals[2] = {SIGINT, SIGTERM};

void note_stop(int signal) {
  g_stop = signal;
  if (g_child > 0) kill(static_cast<pid_t>(g_child), signal);
}

void set_all(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 2; ++i) {
    // A signal ignored by whoever started us (nohup, a background job) stays ignored.
    if (g_saved[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
}

}  // namespace

void catch_stop_signals() {
  g_stop = 0;
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], nullptr, &g_saved[i]);
  set_all(note_stop);
}

int stop_signal() { return g_stop; }

void watch_child(pid_t child) {
  g_child = child;
  // A signal that came just before the child was known has not reached it yet.
  if (child > 0 && g_stop) kill(child, g_stop);
}

int ignore_stop_signals() {
  set_all(SIG_IGN);
  int signal = g_stop;
  g_stop = 0;
  return signal;
}

void restore_stop_signals(int signal) {
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &g_saved[i], nullptr);
  if (signal) raise(signal);
}

}  // namespace zolvowrap
