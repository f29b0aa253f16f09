#include "app/gui/action_worker.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "app/base/threads.h"

namespace {

using Clock = std::chrono::steady_clock;

enum : long { kTick = 1, kDone = 2 };

std::mutex g_mu;
std::condition_variable g_ended;
std::optional<WorkOutcome> g_outcome;  // set by the worker as it ends, taken by the event thread
bool g_running = false;                // event thread: from start_work to take_outcome
Clock::time_point g_started;
std::thread g_worker;
std::thread g_ticker;
Atom g_work_atom = None;

void post(Display* display, Window window, long what) {
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.message_type = g_work_atom;
  message.xclient.format = 32;
  message.xclient.data.l[0] = what;
  XSendEvent(display, window, False, NoEventMask, &message);
}

}  // namespace

void start_work(Display* display, Window window, Work work) {
  if (g_work_atom == None) g_work_atom = XInternAtom(display, "TWINSIFT_WORK", False);
  g_running = true;
  g_started = Clock::now();
  auto run = [display, window, work] {
    WorkOutcome outcome = work();
    {
      std::lock_guard<std::mutex> hold(g_mu);
      g_outcome = std::move(outcome);
    }
    g_ended.notify_all();
    post(display, window, kDone);
  };
  // Without a thread of its own the work runs here, and the window waits for it as it once did.
  if (!start_thread(g_worker, run)) run();
  start_thread(g_ticker, [display, window] {
    std::unique_lock<std::mutex> hold(g_mu);
    while (!g_ended.wait_for(hold, std::chrono::milliseconds(kTickMs),
                             [] { return g_outcome.has_value(); })) {
      // The message takes the display lock, which the event thread may hold while it draws.
      hold.unlock();
      post(display, window, kTick);
      hold.lock();
    }
  });
}

bool work_running() { return g_running; }

double work_seconds() { return std::chrono::duration<double>(Clock::now() - g_started).count(); }

WorkMessage work_message(const XEvent& event) {
  if (event.type != ClientMessage || g_work_atom == None ||
      event.xclient.message_type != g_work_atom)
    return WorkMessage::none;
  // A tick that was already queued when the work ended means nothing any more.
  if (!g_running) return WorkMessage::none;
  return event.xclient.data.l[0] == kDone ? WorkMessage::done : WorkMessage::tick;
}

WorkOutcome take_outcome() {
  if (g_worker.joinable()) g_worker.join();
  if (g_ticker.joinable()) g_ticker.join();
  std::lock_guard<std::mutex> hold(g_mu);
  WorkOutcome outcome = std::move(*g_outcome);
  g_outcome.reset();
  g_running = false;
  return outcome;
}

bool wait_for_work(int timeout_ms) {
  std::unique_lock<std::mutex> hold(g_mu);
  auto ended = [] { return g_outcome.has_value(); };
  if (timeout_ms < 0) {
    g_ended.wait(hold, ended);
    return true;
  }
  return g_ended.wait_for(hold, std::chrono::milliseconds(timeout_ms), ended);
}
