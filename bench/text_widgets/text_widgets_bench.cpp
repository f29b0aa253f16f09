// The text view and the entry on large texts, headless, in the window's geometry for the view
// (720 x 316) and the window's 13-pixel monospaced font: each figure beside the same work done
// by the plain algorithms (every row rebuilt and every prefix measured for each use) and beside
// its target. Plain figures that would take minutes are extrapolated from smaller inputs. The
// report's view also scrolls by the wheel and by its thumb and copies the whole report, each
// beside its target only.
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "tests/kit/widget_reference.h"
#include "toolkit/cache.h"
#include "toolkit/style.h"
#include "toolkit/widgets/entry.h"
#include "toolkit/widgets/text_view.h"
#include "toolkit/window_look.h"

namespace {

struct Canvas {
  Display* dpy = nullptr;
  Window window = 0;  // a window, not a pixmap: the selections need an owner
  GC gc = nullptr;
  SStyle_Manager styles;
};

template <typename Call>
double ms_of(Call call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The median of runs calls.
template <typename Call>
double median_ms(int runs, Call call) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(ms_of(call));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void print(const char* name, double fast_ms, const char* plain, double target_ms) {
  std::printf("%-40s %10.4f ms   plain %-22s target <= %5.1f ms%s\n", name, fast_ms, plain,
              target_ms, fast_ms <= target_ms ? "" : "  MISSED");
}

std::string plain_text(double ms) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f ms", ms);
  return buffer;
}

long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return 0;
}

// Resets the peak resident size so that the next VmHWM is the peak from now on.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A text report of the given number of lines: group headers, then KEEP and DROP lines whose
// paths are now and then long enough to wrap.
std::string report(std::size_t lines) {
  std::mt19937 rng(1);
  std::string text;
  std::size_t count = 0;
  int group = 0;
  while (count < lines) {
    const int members = 2 + int(rng() % 3);
    char line[512];
    std::snprintf(line, sizeof line, "== %d files x %u bytes  sha256 %08x%08x%08x%08x\n", members,
                  unsigned(rng() % 100000), unsigned(rng()), unsigned(rng()), unsigned(rng()),
                  unsigned(rng()));
    text += line;
    ++count;
    for (int m = 0; m < members && count < lines; ++m, ++count) {
      const bool deep = rng() % 8 == 0;
      std::snprintf(line, sizeof line, "   %s /home/u/%s/g%05d/IMG_%04u.jpg\n",
                    m == 0 ? "KEEP (newest):" : "DROP",
                    deep ? "photos/2023/holidays-by-the-sea/second-week/edited-versions" : "p",
                    group, unsigned(rng() % 10000));
      text += line;
    }
    ++group;
  }
  return text;
}

// A JSON-like single line: words between blanks, quotes and punctuation.
std::string one_line(std::size_t bytes) {
  std::mt19937 rng(7);
  std::string line;
  line.reserve(bytes);
  while (line.size() < bytes) {
    const std::size_t word = 1 + rng() % 12;
    for (std::size_t i = 0; i < word; ++i) line.push_back(char('a' + rng() % 26));
    line += rng() % 4 == 0 ? "\",\"" : "/";
    if (rng() % 3 == 0) line.push_back(' ');
  }
  line.resize(bytes);
  return line;
}

// The window's report view, with the report's heads.
GtkTextView make_view(Canvas& c) {
  GtkTextView v;
  place_widget(v, {c.dpy, 0, c.window, c.gc, &c.styles}, 0, 0, 720, 316);
  v.has_focus = true;
  v.editable = false;
  v.hanging_heads = {"KEEP (newest): ", "DROP "};
  return v;
}

void print_fast(const char* name, double ms, double target_ms) {
  std::printf("%-40s %10.4f ms   %-28s target <= %5.1f ms%s\n", name, ms, "", target_ms,
              ms <= target_ms ? "" : "  MISSED");
}

// A wheel notch and a step of the thumb, each with the frame it makes.
void bench_scrolling(GtkTextView& v) {
  v.top_row = 0;
  print_fast("wheel notch and the redraw",
             median_ms(50,
                       [&] {
                         v.on_button_press(300, 150, 5);
                         v.draw();
                       }),
             16);
  // The thumb from the top to the bottom of the trough in 100 steps.
  v.top_row = 0;
  const GtkTextView::ScrollBar bar = v.scroll_bar();
  const int grab = bar.thumb_y0 + 1;
  v.on_button_press((bar.x0 + bar.x1) / 2, grab, 1);
  std::vector<double> steps;
  for (int i = 1; i <= 100; ++i) {
    const int y = grab + (bar.y1 - bar.y0) * i / 100;
    steps.push_back(ms_of([&] {
      v.on_motion((bar.x0 + bar.x1) / 2, y);
      v.draw();
    }));
  }
  v.on_button_release(0, 0, 1);
  std::sort(steps.begin(), steps.end());
  char name[64];
  std::snprintf(name, sizeof name, "thumb drag step (to row %d), median", v.top_row);
  print_fast(name, steps[steps.size() / 2], 16);
  print_fast("thumb drag step, slowest of 100", steps.back(), 16);
}

// Ctrl+A and Ctrl+C with the frame after each: the whole report becomes PRIMARY, then CLIPBOARD.
void bench_copy(GtkTextView& v) {
  const double ms = median_ms(5, [&] {
    v.on_key('a', "\x01", ControlMask);
    v.draw();
    v.on_key('c', "\x03", ControlMask);
    v.draw();
  });
  char name[64];
  std::snprintf(name, sizeof name, "Ctrl+A, Ctrl+C of %.1f MB, redrawn", v.text.size() / 1e6);
  print_fast(name, ms, 50);
  v.anchor = -1;
}

void bench_report(Canvas& c) {
  const std::string text = report(100000);
  GtkTextView v = make_view(c);
  std::size_t lines = std::count(text.begin(), text.end(), '\n');
  std::printf("\nA %.1f MB report of %zu lines\n", text.size() / 1e6, lines);
  const double first = ms_of([&] {
    v.set_text(text);
    v.draw();
  });
  GtkTextView plain = make_view(c);
  plain.set_text(text);
  const double plain_draw = ms_of([&] { reference::draw_view(plain); });
  print("set_text and the first draw", first, plain_text(plain_draw).c_str(), 150);
  print("redraw, text unchanged", median_ms(20, [&] { v.draw(); }), plain_text(plain_draw).c_str(),
        5);
  // A key costs the plain view a build for the scroll check and one for the draw.
  const std::string plain_key = plain_text(2 * plain_draw);
  v.cursor = int(text.size() / 2);
  v.ensure_cursor_visible();
  print("Down and the redraw",
        median_ms(20,
                  [&] {
                    v.on_key(XK_Down, nullptr);
                    v.draw();
                  }),
        plain_key.c_str(), 10);
  print("Page Down and the redraw",
        median_ms(20,
                  [&] {
                    v.on_key(XK_Page_Down, nullptr);
                    v.draw();
                  }),
        plain_key.c_str(), 10);
  bench_scrolling(v);
  bench_copy(v);
  v.editable = true;
  std::printf("%-40s %10.4f ms   plain %-22s (no target)\n",
              "editable: typing a byte and the redraw",
              median_ms(20,
                        [&] {
                          v.on_key('x', "x");
                          v.draw();
                        }),
              plain_key.c_str());
}

double heap_mib() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd) / (1 << 20);
}

struct LongLine {
  double first_ms = 0, redraw_ms = 0, rss_mib = 0, heap_mib = 0;
};

// Runs first, in a fresh process, so that resident memory has not been grown by other cases.
LongLine measure_long_line(Canvas& c) {
  const std::string text = one_line(5 << 20);
  GtkTextView v = make_view(c);
  LongLine figures;
  const long rss_before = status_kib("VmRSS:");
  const double heap_before = heap_mib();
  reset_peak();
  figures.first_ms = ms_of([&] {
    v.set_text(text);
    v.draw();
  });
  figures.rss_mib = (status_kib("VmHWM:") - rss_before) / 1024.0;
  figures.heap_mib = heap_mib() - heap_before;
  figures.redraw_ms = median_ms(20, [&] { v.draw(); });
  return figures;
}

void bench_one_line(Canvas& c, const LongLine& long_line) {
  std::printf("\nOne-line texts\n");
  double last_plain = 0, last_bytes = 0;
  for (std::size_t kb : {40, 80, 320}) {
    const std::string text = one_line(kb * 1000);
    GtkTextView v = make_view(c);
    const double fast = ms_of([&] {
      v.set_text(text);
      v.draw();
    });
    GtkTextView plain = make_view(c);
    plain.set_text(text);
    const double plain_ms = ms_of([&] { reference::draw_view(plain); });
    char name[64];
    std::snprintf(name, sizeof name, "%zu KB: set_text and the first draw", kb);
    print(name, fast, plain_text(plain_ms).c_str(), 300);
    last_plain = plain_ms;
    last_bytes = double(kb * 1000);
  }
  const double ratio = double(5 << 20) / last_bytes;
  char extrapolated[64];
  std::snprintf(extrapolated, sizeof extrapolated, "~%.0f s (squared)",
                last_plain * ratio * ratio / 1000);
  print("5 MB: set_text and the first draw", long_line.first_ms, extrapolated, 300);
  print("5 MB: redraw", long_line.redraw_ms, extrapolated, 5);
  std::printf("%-40s %10.1f MB   (heap %.1f MB)          target <= 64 MB%s\n",
              "5 MB: peak resident growth", long_line.rss_mib, long_line.heap_mib,
              long_line.rss_mib <= 64 ? "" : "  MISSED");
}

void bench_entry(Canvas& c) {
  std::printf("\nAn entry of 10,000 bytes\n");
  GtkEntry e;
  place_widget(e, {c.dpy, 0, c.window, c.gc, &c.styles}, 10, 10, 605, 38);
  e.has_focus = true;
  e.set_text(one_line(10000));
  e.cursor = 5000;
  e.anchor = 4000;
  e.ensure_cursor_visible();
  GtkEntry plain = e;
  const double plain_draw = ms_of([&] { reference::draw_entry(plain); });
  const double plain_click =
      ms_of([&] { reference::nearest_boundary(c.styles.items[0].font, plain.text, 3000); });
  e.draw();
  print("draw", median_ms(20, [&] { e.draw(); }), plain_text(plain_draw).c_str(), 2);
  int x = 20;
  print("motion while dragging",
        median_ms(20,
                  [&] {
                    e.on_motion(x, 20);
                    x = 20 + (x + 37) % 560;
                  }),
        plain_text(plain_click).c_str(), 1);
  print("typing a byte and the redraw",
        median_ms(20,
                  [&] {
                    e.on_key('x', "x");
                    e.draw();
                  }),
        plain_text(plain_draw).c_str(), 3);
  print("typing \"\xC3\xA9\" (two bytes) and the redraw",
        median_ms(20,
                  [&] {
                    e.on_key(0xE9, "\xC3\xA9");
                    e.draw();
                  }),
        plain_text(plain_draw).c_str(), 3);
}

}  // namespace

int main() {
  setenv("ORVANE_WINDOW_SYSTEM", "headless", 1);
  Canvas c;
  c.dpy = XOpenDisplay(nullptr);
  if (!c.dpy) {
    std::fprintf(stderr, "no headless display\n");
    return 1;
  }
  c.window = XCreateSimpleWindow(c.dpy, OVXRootWindow(c.dpy, 0), 0, 0, 720, 316, 0, 0, 0);
  c.gc = XCreateGC(c.dpy, c.window, 0, nullptr);
  c.styles.display = c.dpy;
  xf::add_window_styles(c.styles, nullptr);
  if (c.styles.items.empty()) return 1;
  const LongLine long_line = measure_long_line(c);
  bench_report(c);
  bench_one_line(c, long_line);
  bench_entry(c);
  XCloseDisplay(c.dpy);
  return 0;
}
