#include "app/base/run_stop.h"

#include <atomic>

namespace {

std::atomic<bool> g_stop{false};
thread_local int t_held_off = 0;

}  // namespace

void request_stop() { g_stop.store(true, std::memory_order_relaxed); }
void clear_stop() { g_stop.store(false, std::memory_order_relaxed); }

// The thread-local count is read only once a stop was asked for, so the common answer costs
// the one load.
bool stop_requested() { return g_stop.load(std::memory_order_relaxed) && t_held_off == 0; }

StopHeldOff::StopHeldOff() { ++t_held_off; }
StopHeldOff::~StopHeldOff() { --t_held_off; }
