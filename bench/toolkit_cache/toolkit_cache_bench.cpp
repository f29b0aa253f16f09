// The toolkit caches on the paths every draw takes: a text-width hit on a 32-byte text, a colour
// hit among a window's colours, and the heap the width cache holds while a text view wraps a
// 1 MB single-line text (a synthetic driver that builds the rows as the view does: the rest of
// the line first, then growing prefixes byte by byte). Prints each figure beside its target.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "toolkit/cache.h"
#include "toolkit/srgb.h"
#include "toolkit/window_look.h"

namespace {

constexpr double kWidthHitTargetNs = 150, kColourHitTargetNs = 50, kHeapTargetMiB = 16;

volatile long long g_sink;  // keeps the measured calls from being optimised away

template <typename Call>
double ns_per_call(long iterations, Call call) {
  long long sum = 0;
  for (long i = 0; i < 1000; ++i) sum += call(i);  // fill the caches
  auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < iterations; ++i) sum += call(i);
  std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  g_sink = sum;
  return elapsed.count() / double(iterations);
}

void print_time(const char* name, double ns, double target) {
  std::printf("%-44s %8.1f ns/call  target <= %.0f ns  (%.2f of it)\n", name, ns, target,
              ns / target);
}

double heap_mib() { return double(mallinfo2().uordblks) / (1 << 20); }

// A JSON-like single line: words of 1 to 12 bytes between blanks and punctuation.
std::string one_long_line(std::size_t bytes) {
  std::mt19937 random(7);
  std::string line;
  line.reserve(bytes);
  while (line.size() < bytes) {
    std::size_t word = 1 + random() % 12;
    for (std::size_t i = 0; i < word && line.size() < bytes; ++i)
      line.push_back(char('a' + random() % 26));
    if (line.size() < bytes) line.push_back(random() % 4 == 0 ? ',' : ' ');
  }
  return line;
}

struct WrapFigures {
  long rows = 0;
  long measurements = 0;
  double peak_mib = 0;  // heap above what was in use before the first row
  double seconds = 0;
};

// Rows of a wrapped logical line as the text view builds them: the rest of the line when it fits,
// else the longest prefix that fits, cut after its last blank when it has one.
WrapFigures wrap(XFontStruct* font, const std::string& line, int avail) {
  WrapFigures figures;
  const double base = heap_mib();
  auto measure = [&](std::size_t start, std::size_t length) {
    const int width = xf::text_width_cached(font, line.substr(start, length));
    ++figures.measurements;
    const double grown = heap_mib() - base;
    if (grown > figures.peak_mib) figures.peak_mib = grown;
    return width;
  };
  auto start_time = std::chrono::steady_clock::now();
  std::size_t s = 0;
  while (s < line.size()) {
    ++figures.rows;
    const std::size_t n = line.size() - s;
    if (measure(s, n) <= avail) break;
    std::size_t r = 1, k = 0;
    while (r < n && measure(s, r + 1) <= avail) ++r;
    for (std::size_t i = r; i > 0; --i)
      if (line[s + i - 1] == ' ') {
        k = i;
        break;
      }
    s += k ? k : r;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start_time;
  figures.seconds = std::chrono::duration<double>(elapsed).count();
  return figures;
}

}  // namespace

int main() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "error: cannot open the display\n");
    return 1;
  }
  XFontStruct* font = xf::load_font_cached(dpy, xf::kInterfaceFont);
  if (!font) {
    std::fprintf(stderr, "error: no font\n");
    return 1;
  }

  static constexpr char kText32[] = "3 groups, 12 duplicate files, 4 ";
  static_assert(sizeof kText32 == 33);
  const std::string text32(kText32, 32);
  print_time("text width hit, one 32-byte text",
             ns_per_call(5000000, [&](long) { return xf::text_width_cached(font, text32); }),
             kWidthHitTargetNs);
  std::vector<std::string> texts;
  for (int i = 0; i < 256; ++i) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "Row %03d of the report: 32 bytes", i);
    texts.emplace_back(buffer, 32);
  }
  print_time(
      "text width hit, 256 texts of 32 bytes",
      ns_per_call(5000000,
                  [&](long i) { return xf::text_width_cached(font, texts[std::size_t(i) & 255]); }),
      kWidthHitTargetNs);

  // The window's two styles and the widgets' own colours: about a dozen entries.
  std::vector<Srgb> colours = {{225, 225, 225}, {120, 120, 120}, {60, 60, 60},    {20, 20, 20},
                               {45, 45, 48},    {20, 20, 22},    {200, 200, 200}, {240, 240, 240},
                               {255, 255, 255}, {235, 235, 235}, {60, 120, 200},  {140, 140, 140}};
  print_time("colour hit, 12 colours",
             ns_per_call(20000000,
                         [&](long i) {
                           const Srgb& c = colours[std::size_t(i) % colours.size()];
                           return (long long)xf::alloc_color_cached(dpy, 0, c.r, c.g, c.b);
                         }),
             kColourHitTargetNs);

  // The width of "fixed" without the cost of measuring megabytes: a record the layer does not
  // know is measured as count x max_bounds.width, which is exact for a monospaced face.
  XFontStruct monospace{};
  monospace.fid = 0x7FFFFFF0;
  monospace.max_bounds.width = XTextWidth(font, "M", 1);
  const std::string line = one_long_line(1000000);
  const int avail = 760 - 2 * 14 - 4;  // the window's report view, padded as in the rounded design
  WrapFigures f = wrap(&monospace, line, avail);
  std::printf("wrap 1 MB line at %d px (%d px a byte): %ld rows, %ld measurements, %.1f s\n", avail,
              monospace.max_bounds.width, f.rows, f.measurements, f.seconds);
  std::printf("%-44s %8.2f MiB      target < %.0f MiB (%.2f of it)\n", "width cache heap, peak",
              f.peak_mib, kHeapTargetMiB, f.peak_mib / kHeapTargetMiB);
  XCloseDisplay(dpy);
  return 0;
}
