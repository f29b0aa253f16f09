#include "app/gui/window_signals.h"

#include <pthread.h>
#include <signal.h>

#include "app/gui/removal_guard.h"
#include "framework/sampling.h"

namespace {

sigset_t g_taken;

void* signal_thread(void*) {
  int number = 0;
  while (sigwait(&g_taken, &number) != 0) {
  }
  finish_removal_before_stop();
  // The default action, raised on this thread where the signal is blocked, ends the process
  // the moment it is unblocked, with the status the signal gives.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(number, &fallback, nullptr);
  raise(number);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, number);
  pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
  return nullptr;
}

}  // namespace

void take_window_stop_signals() {
  if (ov_takes_stop_signals()) return;
  sigemptyset(&g_taken);
  bool any = false;
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction now {};
    if (sigaction(number, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    sigaddset(&g_taken, number);
    any = true;
  }
  if (!any) return;
  pthread_sigmask(SIG_BLOCK, &g_taken, nullptr);
  pthread_t thread;
  // Without the thread the signals end the run at once, as they would without any of this.
  if (pthread_create(&thread, nullptr, signal_thread, nullptr) != 0) {
    pthread_sigmask(SIG_UNBLOCK, &g_taken, nullptr);
    return;
  }
  pthread_detach(thread);
}
