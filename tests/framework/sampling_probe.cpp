// A stand-in for a window that runs the sampling thread, for the end-to-end tests of the
// framework side: it parses the common options, opens a window, starts the services, prints
// "ready" and then draws frames until the thread ends the process or it closes itself.
//
// Its own options:
//   --frame-at=MS      the first complete frame is drawn MS ms after start (default 0);
//                      "never" draws none
//   --close-after=MS   runs the window's close path MS ms after start
//   --without-pipe     leaves no descriptor for the wake-up pipe (the log still gets one)
//   --without-threads  forbids new threads (drops to user nobody when root)
//
// Every frame first clears the window to kBackground, then fills the top half with kTop,
// pauses, and fills the bottom half with kBottom, all under the display lock, so a capture
// that falls inside a frame shows up as a background-coloured bottom half.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/options.h"
#include "framework/sampling.h"

namespace {

constexpr std::uint32_t kBackground = 0x808080;
constexpr std::uint32_t kTop = 0x3366CC;
constexpr std::uint32_t kBottom = 0xE0A020;
constexpr long kMidFramePauseMs = 30;
constexpr long kFrameGapMs = 5;
// What a real window still frees after its display is closed, widening the moment in which a
// screenshot could meet the closed display.
constexpr long kCloseWorkMs = 50;

struct ProbeOptions {
  long frame_at = 0;  // -1: never
  long close_after = -1;
  bool without_pipe = false;
  bool without_threads = false;
};

bool parse_probe_options(const std::vector<std::string>& rest, ProbeOptions& probe) {
  for (const std::string& arg : rest) {
    if (arg == "--frame-at=never")
      probe.frame_at = -1;
    else if (arg.rfind("--frame-at=", 0) == 0)
      probe.frame_at = std::atol(arg.c_str() + 11);
    else if (arg.rfind("--close-after=", 0) == 0)
      probe.close_after = std::atol(arg.c_str() + 14);
    else if (arg == "--without-pipe")
      probe.without_pipe = true;
    else if (arg == "--without-threads")
      probe.without_threads = true;
    else
      return false;
  }
  return true;
}

long now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return long(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void sleep_ms(long ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000};
  while (nanosleep(&pause, &pause) != 0) {
  }
}

// Leaves exactly one free descriptor below the limit: enough for the log, not for a pipe.
void leave_one_descriptor() {
  int lowest_free = dup(0);
  close(lowest_free);
  rlimit limit{rlim_t(lowest_free + 1), rlim_t(lowest_free + 1)};
  setrlimit(RLIMIT_NOFILE, &limit);
}

void forbid_threads() {
  rlimit none{0, 0};
  setrlimit(RLIMIT_NPROC, &none);
  if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
}

void draw_frame(Display* display, Window window, GC gc, int width, int height) {
  XLockDisplay(display);
  XSetForeground(display, gc, kBackground);
  XFillRectangle(display, window, gc, 0, 0, width, height);
  XSetForeground(display, gc, kTop);
  XFillRectangle(display, window, gc, 0, 0, width, height / 2);
  sleep_ms(kMidFramePauseMs);
  XSetForeground(display, gc, kBottom);
  XFillRectangle(display, window, gc, 0, height / 2, width, height - height / 2);
  XFlush(display);
  XUnlockDisplay(display);
  ov_frame_drawn();
}

}  // namespace

int main(int argc, char** argv) {
  const long start = now_ms();
  int parsed =
      ov_options_parse(argc, argv, "twinsift", "1.0", "probe options",
                       {"--frame-at=", "--close-after=", "--without-pipe", "--without-threads"},
                       {"root_fs_free_bytes", "root_fs_used_bytes"}, g_opts);
  if (parsed != kOvParseContinue) return parsed == kOvParseAnswered ? 0 : 2;
  ProbeOptions probe;
  if (!parse_probe_options(g_opts.rest, probe)) {
    std::fputs("probe: unknown argument\n", stderr);
    return 2;
  }
  const int width = g_opts.width ? g_opts.width : 320;
  const int height = g_opts.height ? g_opts.height : 200;

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("probe: cannot open display\n", stderr);
    return 1;
  }
  Window window = XCreateSimpleWindow(display, OVXRootWindow(display, 0), 0, 0, width, height, 0, 0,
                                      kBackground);
  GC gc = XCreateGC(display, window, 0, nullptr);
  if (probe.without_pipe) leave_one_descriptor();
  if (probe.without_threads) forbid_threads();
  ov_start_common(display, window);
  XMapWindow(display, window);
  std::puts("ready");
  std::fflush(stdout);

  for (;;) {
    const long elapsed = now_ms() - start;
    if (probe.close_after >= 0 && elapsed >= probe.close_after) {
      ov_lock_end();
      XFreeGC(display, gc);
      XCloseDisplay(display);
      sleep_ms(kCloseWorkMs);
      ov_end_process(0);
    }
    if (probe.frame_at >= 0 && elapsed >= probe.frame_at)
      draw_frame(display, window, gc, width, height);
    sleep_ms(kFrameGapMs);
  }
}
