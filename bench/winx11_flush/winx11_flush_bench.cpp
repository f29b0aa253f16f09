// Time of 20 XFlush calls on a real X server, each after a small drawing (as when every widget
// of a redraw flushes) and each after a full-window drawing, with and without shared memory.
// Run it against an X server, for example: Xvfb :99 & DISPLAY=:99 winx11_flush_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "winx11/x11_win32.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kFlushes = 20, kRounds = 15;

using Clock = std::chrono::steady_clock;

// Median over the rounds of the time of kFlushes drawings each followed by XFlush, in ms.
template <typename Draw>
double median_ms(Display* display, Draw draw) {
  std::vector<double> rounds;
  for (int round = 0; round < kRounds; ++round) {
    Clock::time_point start = Clock::now();
    for (int i = 0; i < kFlushes; ++i) {
      draw(round * kFlushes + i);
      XFlush(display);
    }
    rounds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(rounds.begin(), rounds.end());
  return rounds[rounds.size() / 2];
}

bool measure(const char* label) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  Window w = XCreateSimpleWindow(display, 1, 0, 0, kWidth, kHeight, 0, 0, 0x00FFFFFF);
  XMapWindow(display, w);
  XSync(display, False);
  GC gc = XCreateGC(display, w, 0, nullptr);
  double small = median_ms(display, [&](int i) {  // a button-sized change at a new place each time
    XSetForeground(display, gc, 0x00102030u + static_cast<unsigned>(i));
    XFillRectangle(display, w, gc, (i * 97) % (kWidth - 120), (i * 53) % (kHeight - 30), 120, 30);
  });
  double full = median_ms(display, [&](int i) {
    XSetForeground(display, gc, 0x00405060u + static_cast<unsigned>(i));
    XFillRectangle(display, w, gc, 0, 0, kWidth, kHeight);
  });
  double idle = median_ms(display, [](int) {});
  std::printf(
      "%-10s %dx%d window, 20 flushes: after small drawings %.2f ms, after full-window drawings "
      "%.2f ms, "
      "with nothing drawn %.2f ms\n",
      label, kWidth, kHeight, small, full, idle);
  XFreeGC(display, gc);
  XCloseDisplay(display);
  return true;
}

}  // namespace

int main() {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(
        stderr,
        "winx11_flush_bench: DISPLAY is not set; run it against an X server such as Xvfb\n");
    return 1;
  }
  unsetenv("ORVANE_WINDOW_SYSTEM");
  unsetenv("ORVANE_X11_NO_SHM");
  if (!measure("MIT-SHM")) {
    std::fprintf(stderr, "winx11_flush_bench: cannot open the display\n");
    return 1;
  }
  setenv("ORVANE_X11_NO_SHM", "1", 1);
  measure("PutImage");
  return 0;
}
