// The sampling thread. It ends the process itself in three ways (a stop signal, once the
// application's before-stop hook has returned; the screenshot written; the screenshot failed);
// the window's close path is the fourth. Each of the four holds the end lock from the moment it
// starts until the process is gone, so a screenshot never meets a closed display and no static
// destructor runs under a thread that still works. The hook runs before the end lock is taken,
// so the window's close path can still end a deletion it waits for.
// Lock order: the end lock first, then the display lock or g_log_mu, never the other way round.
#include "framework/sampling.h"

#include <poll.h>
#include <pthread.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "fileio/output_target.h"
#include "framework/csv_logger.h"
#include "framework/options.h"
#include "framework/sample_schedule.h"
#include "framework/screenshot_window.h"
#include "framework/stop_signal.h"

namespace {

OvCsvLogger g_logger;
std::mutex g_log_mu;  // every use of g_logger, each sample's values included

std::mutex g_end_mu;
thread_local bool t_holds_end = false;
std::atomic<bool> g_frame_drawn{false};
std::atomic<void (*)()> g_before_stop{nullptr};

struct ThreadArgs {
  Display* display;
  Window window;
};
ThreadArgs g_thread_args;

// Set once a log line could not be written; the run then ends with status 1 at the latest.
// Written under g_log_mu.
std::atomic<bool> g_log_failed{false};

// One line on standard error for the first failed log write of the run (errno set); later
// failures stay quiet. The caller holds g_log_mu.
void note_log_failure() {
  if (g_log_failed.exchange(true)) return;
  std::fprintf(stderr, "error: cannot write logging file %s: %s\n", g_opts.logging.c_str(),
               std::strerror(errno));
}

// A run whose log lost lines did not do what it was asked, however else it ended.
int final_status(int status) { return status == 0 && g_log_failed.load() ? 1 : status; }

[[noreturn]] void end_now(int status) {
  ov_close_logger();
  _exit(final_status(status));
}

double seconds_since(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  int64_t ns = (int64_t(now.tv_sec) - start.tv_sec) * 1000000000 + (now.tv_nsec - start.tv_nsec);
  return double(ns / 1000000) / 1000.0;  // whole milliseconds
}

void sample() {
  std::lock_guard<std::mutex> lock(g_log_mu);
  std::vector<std::string> values = ov_log_values();
  if (!g_logger.log(values, "sample") && !g_logger.closed) note_log_failure();
}

[[noreturn]] void take_screenshot(const ThreadArgs& args) {
  ov_lock_end();
  std::string error;
  if (!ov_screenshot_window(args.display, args.window, 0, 0, g_opts.screenshot, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    end_now(1);
  }
  if (g_opts.verbosity >= 0)
    std::fprintf(stderr, "screenshot written to %s\n", g_opts.screenshot.c_str());
  end_now(0);
}

// Until the next thing to do or a stop signal, whichever comes first.
void wait_for(double seconds) {
  const bool have_pipe = g_ov_wait.read_end >= 0;
  int timeout = ov_wait_timeout_ms(seconds, have_pipe);
  if (timeout == 0) return;
  if (have_pipe) {
    pollfd wake{g_ov_wait.read_end, POLLIN, 0};
    poll(&wake, 1, timeout);  // an interrupted poll just goes round the loop again
  } else {
    timespec slice{timeout / 1000, long(timeout % 1000) * 1000000};
    nanosleep(&slice, nullptr);
  }
}

void* sampling_thread(void*) {
  const ThreadArgs args = g_thread_args;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const double interval = ov_sample_interval(g_opts.interval);
  OvSchedule schedule;
  schedule.logging = !g_opts.logging.empty();
  schedule.screenshot = !g_opts.screenshot.empty();
  if (schedule.logging) {
    sample();
    schedule.next = interval;
  }
  for (;;) {
    if (g_ov_stop.load()) {
      if (void (*hook)() = g_before_stop.load()) hook();
      ov_lock_end();
      end_now(0);
    }
    const double f = seconds_since(start);
    schedule.frame_drawn = g_frame_drawn.load();
    if (schedule.screenshot && ov_screenshot_due(f, schedule.frame_drawn)) take_screenshot(args);
    if (schedule.logging && f >= schedule.next) {
      sample();
      schedule.next = ov_next_sample(schedule.next, f, interval);
    }
    wait_for(ov_wait_seconds(schedule, f));
  }
}

}  // namespace

bool ov_takes_stop_signals() { return !g_opts.logging.empty() || !g_opts.screenshot.empty(); }

void ov_start_common(Display* display, Window window) {
  if (!ov_takes_stop_signals()) return;
  // A screenshot that could only be refused is refused now, before the window shows.
  std::string refused;
  if (!g_opts.screenshot.empty() && !ov_check_output_target(g_opts.screenshot, refused)) {
    std::fprintf(stderr, "error: cannot write screenshot %s: %s\n", g_opts.screenshot.c_str(),
                 refused.c_str());
    std::exit(1);
  }
  ov_open_wait_pipe();  // without it the thread waits in short slices
  if (!g_opts.logging.empty()) {
    std::string error;
    if (!g_logger.open(g_opts.logging, g_opts.app_name, g_opts.log_columns, error)) {
      std::fprintf(stderr, "error: %s\n", error.c_str());
      std::exit(2);
    }
    std::atexit(ov_close_logger);
  }
  ov_install_stop_handlers();
  g_thread_args = {display, window};
  pthread_t thread;
  if (pthread_create(&thread, nullptr, sampling_thread, nullptr) != 0) {
    std::fputs("error: cannot start the sampling thread\n", stderr);
    std::exit(2);
  }
  pthread_detach(thread);
}

void ov_set_before_stop(void (*hook)()) { g_before_stop.store(hook); }

void ov_frame_drawn() { g_frame_drawn.store(true); }

void ov_lock_end() {
  if (t_holds_end) return;
  g_end_mu.lock();  // never unlocked: whoever holds it ends the process
  t_holds_end = true;
}

void ov_end_process(int status) {
  ov_lock_end();
  ov_close_logger();
  std::fflush(nullptr);
  _exit(final_status(status));
}

std::vector<std::string> ov_log_values() {
  struct statvfs fs {};
  if (statvfs("/", &fs) != 0) return {"0", "0"};
  const uint64_t fragment = fs.f_frsize;
  const uint64_t available = uint64_t(fs.f_bavail) * fragment;
  const uint64_t used = (uint64_t(fs.f_blocks) - uint64_t(fs.f_bfree)) * fragment;
  return {std::to_string(available), std::to_string(used)};
}

void ov_close_logger() {
  std::lock_guard<std::mutex> lock(g_log_mu);
  const bool was_open = !g_logger.closed;
  if (!g_logger.close() && was_open) note_log_failure();
}
