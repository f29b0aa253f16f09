// The connection attempt runs on a thread of its own, since XCB offers no timeout for connecting
// and reading the setup; an attempt that misses the deadline is abandoned to finish (or never
// finish) by itself. Once connected, one watch thread looks for a wait that outlasts it.
#include "winx11/platform/x11_deadline.h"

#include <pthread.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace platform::x11 {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kDefaultDeadline = 5.0;

Clock::duration deadline() {
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(server_deadline_seconds()));
}

struct Attempt {
  std::mutex mu;
  std::condition_variable done_cv;
  bool done = false;
  bool abandoned = false;
  xcb_connection_t* connection = nullptr;
  int screen = 0;
};

void* connect_thread(void* arg) {
  std::unique_ptr<std::shared_ptr<Attempt>> owned(static_cast<std::shared_ptr<Attempt>*>(arg));
  std::shared_ptr<Attempt> attempt = *owned;
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen);
  std::lock_guard<std::mutex> lock(attempt->mu);
  if (attempt->abandoned) {
    xcb_disconnect(connection);
    return nullptr;
  }
  attempt->connection = connection;
  attempt->screen = screen;
  attempt->done = true;
  attempt->done_cv.notify_all();
  return nullptr;
}

// The watch: how many threads are in a ServerWait, since when the current unbroken stretch of
// waiting has lasted, and the connection to shut when it lasts too long. A ServerWait only
// counts itself in and out (no wake-up per call: every request passes through one); the watch
// thread looks every quarter deadline, so a wait ends between one and 1.25 deadlines.
struct Watch {
  std::mutex mu;
  std::condition_variable stop;
  int waiting = 0;
  Clock::time_point since;
  int fd = -1;
  Clock::duration limit{};  // read once per connection, so the environment is not read meanwhile
  bool running = false;
  bool stopping = false;
  bool fired = false;
  pthread_t thread{};
};
// Never destroyed: the watch thread may still wait on it while the process exits.
Watch& g_watch = *new Watch;
thread_local int t_depth = 0;

void* watch_thread(void*) {
  std::unique_lock<std::mutex> lock(g_watch.mu);
  while (!g_watch.stop.wait_for(lock, g_watch.limit / 4, [] { return g_watch.stopping; })) {
    if (g_watch.fired || g_watch.waiting == 0 || Clock::now() - g_watch.since < g_watch.limit)
      continue;
    // Only the reading side: the waiting thread wakes to an end of file, and nothing is written
    // into a shut socket (which would raise SIGPIPE).
    shutdown(g_watch.fd, SHUT_RD);
    g_watch.fired = true;
  }
  return nullptr;
}

}  // namespace

double server_deadline_seconds() {
  const char* text = std::getenv("ORVANE_X11_TIMEOUT");
  if (!text || !*text) return kDefaultDeadline;
  char* end = nullptr;
  double seconds = std::strtod(text, &end);
  // A year is as good as for ever, and keeps the time arithmetic finite.
  if (*end != '\0' || !(seconds > 0) || !std::isfinite(seconds)) return kDefaultDeadline;
  return std::min(seconds, 365.0 * 24 * 3600);
}

std::string server_deadline_text() {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", server_deadline_seconds());
  return text;
}

xcb_connection_t* connect_within_deadline(int& screen_number, std::string& error) {
  auto attempt = std::make_shared<Attempt>();
  auto* handed = new std::shared_ptr<Attempt>(attempt);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, connect_thread, handed) != 0) {
    // No thread to spare: connect here, without the deadline.
    delete handed;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
    if (!xcb_connection_has_error(connection)) return connection;
    xcb_disconnect(connection);
    error = "cannot connect";
    return nullptr;
  }
  pthread_detach(thread);
  std::unique_lock<std::mutex> lock(attempt->mu);
  if (!attempt->done_cv.wait_for(lock, deadline(), [&] { return attempt->done; })) {
    attempt->abandoned = true;
    error = "no answer within the deadline";
    return nullptr;
  }
  if (xcb_connection_has_error(attempt->connection)) {
    xcb_disconnect(attempt->connection);
    error = "cannot connect";
    return nullptr;
  }
  screen_number = attempt->screen;
  return attempt->connection;
}

void start_watching(xcb_connection_t* connection) {
  std::lock_guard<std::mutex> lock(g_watch.mu);
  if (g_watch.running) return;
  g_watch.fd = xcb_get_file_descriptor(connection);
  g_watch.limit = deadline();
  g_watch.stopping = false;
  g_watch.fired = false;
  g_watch.since = Clock::now();  // a wait already under way counts from here
  g_watch.running = pthread_create(&g_watch.thread, nullptr, watch_thread, nullptr) == 0;
}

void stop_watching() {
  {
    std::lock_guard<std::mutex> lock(g_watch.mu);
    if (!g_watch.running) return;
    g_watch.stopping = true;
    g_watch.stop.notify_all();
  }
  pthread_join(g_watch.thread, nullptr);
  std::lock_guard<std::mutex> lock(g_watch.mu);
  g_watch.running = false;
  g_watch.fd = -1;
}

bool server_stopped_answering() {
  std::lock_guard<std::mutex> lock(g_watch.mu);
  return g_watch.fired;
}

ServerWait::ServerWait() {
  if (t_depth++ > 0) return;
  std::lock_guard<std::mutex> lock(g_watch.mu);
  if (g_watch.waiting++ == 0) g_watch.since = Clock::now();
}

// When one of two threads stops waiting, the other one's stretch starts again: a deadline is
// never cut short, at worst it is doubled.
ServerWait::~ServerWait() {
  if (--t_depth > 0) return;
  std::lock_guard<std::mutex> lock(g_watch.mu);
  --g_watch.waiting;
  g_watch.since = Clock::now();
}

}  // namespace platform::x11
