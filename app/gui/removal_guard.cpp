/*
 * Two flags under one mutex settle the race between a deletion and a stop: either the deletion
 * never starts, or the stop waits until it has ended.
 */
#include "app/gui/removal_guard.h"

#include <condition_variable>
#include <mutex>

#include "app/base/run_stop.h"

namespace {

std::mutex g_mu;
std::condition_variable g_removal_ended;
bool g_removing = false;  // from begin_removal to end_removal
bool g_stopping = false;  // a stop signal came: the process ends soon

}  // namespace

bool begin_removal() {
  std::lock_guard<std::mutex> hold(g_mu);
  if (g_stopping) return false;
  g_removing = true;
  return true;
}

void end_removal() {
  {
    std::lock_guard<std::mutex> hold(g_mu);
    g_removing = false;
  }
  g_removal_ended.notify_all();
}

void finish_removal_before_stop() {
  std::unique_lock<std::mutex> hold(g_mu);
  // Set before g_removing is read and never cleared, so no later begin_removal succeeds.
  g_stopping = true;
  if (!g_removing) return;
  request_stop();
  g_removal_ended.wait(hold, [] { return !g_removing; });
}
