// What a card costs: a cached draw of a button-sized and of a view-sized shadowed card, one
// render of a view-sized card, and the memory that 1100 distinct view-sized cards leave behind.
// Beside each draw: the same card composited the literal way (the whole clipped padded image
// read back, every pixel blended, all of it put), and the literal cache's memory (no byte bound).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "toolkit/card_cache.h"
#include "toolkit/card_draw.h"
#include "toolkit/design.h"
#include "winx11/x11_win32.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
const Srgb kTop{62, 68, 81}, kBottom{52, 58, 70}, kBorder{200, 200, 200};

double microseconds_per_call(int iterations, const std::function<void(int)>& call) {
  call(0);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < iterations; ++i) call(i);
  std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / iterations;
}

// The card composited as first described: read back the whole clipped padded image, blend every
// pixel, put all of it.
void literal_composite(Display* dpy, Drawable d, const xf::CachedCard& card, int x0, int y0) {
  const int ox = x0 - card.pad, oy = y0 - card.pad;
  const int dx0 = std::max(0, ox), dy0 = std::max(0, oy);
  const int dx1 = std::min(kWidth, ox + card.width), dy1 = std::min(kHeight, oy + card.height);
  const int w = dx1 - dx0, h = dy1 - dy0;
  XImage* screen = XGetImage(dpy, d, dx0, dy0, w, h, AllPlanes, ZPixmap);
  auto* out = static_cast<std::uint32_t*>(std::malloc(std::size_t(w) * h * 4));
  for (int y = 0; y < h; ++y) {
    const auto* under =
        reinterpret_cast<const std::uint32_t*>(screen->data + y * screen->bytes_per_line);
    const std::uint32_t* src =
        card.pixels.data() + std::size_t(dy0 - oy + y) * card.width + (dx0 - ox);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = src[x], s = under[x], a = c >> 24;
      std::uint32_t o = 0;
      if (a == 255)
        o = c & 0xFFFFFF;
      else if (a == 0)
        o = s;
      else
        for (int shift = 0; shift <= 16; shift += 8)
          o |= ((((c >> shift) & 255) * a + ((s >> shift) & 255) * (255 - a)) / 255) << shift;
      out[std::size_t(y) * w + x] = o;
    }
  }
  XImage* image = XCreateImage(dpy, OVXDefaultVisual(dpy, 0), 24, ZPixmap, 0,
                               reinterpret_cast<char*>(out), w, h, 32, 0);
  XPutImage(dpy, d, nullptr, image, 0, 0, dx0, dy0, w, h);
  XDestroyImage(image);  // frees out
  XDestroyImage(screen);
}

long max_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void draw_case(Display* dpy, Pixmap p, const char* name, int w, int h, double target_us,
               int iterations) {
  const int radius = xf::radius_for(w, h, 0);
  const int x0 = 30, y0 = 30;
  auto draw = [&](int) {
    xf::draw_card(dpy, p, nullptr, x0, y0, x0 + w, y0 + h, radius, kTop, kBottom, kBorder, 1.0,
                  nullptr);
  };
  const double ours = microseconds_per_call(iterations, draw);
  const xf::CachedCard* card =
      xf::cached_card(xf::card_for(w, h, radius, kTop, kBottom, kBorder, 1.0, nullptr));
  const double literal =
      microseconds_per_call(iterations, [&](int) { literal_composite(dpy, p, *card, x0, y0); });
  std::printf("cached draw_card %-9s %9.2f us  (target <= %.0f us)   literal %9.2f us  (%.1fx)\n",
              name, ours, target_us, literal, literal / ours);
}

}  // namespace

int main() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "error: cannot open the display\n");
    return 1;
  }
  xf::Design& design = xf::design_ref();
  design.applied = true;  // a dark theme: the stronger shadow
  design.backdrop = {40, 42, 54};
  Pixmap p = XCreatePixmap(dpy, 1, kWidth, kHeight, 32);
  GC gc = XCreateGC(dpy, p, 0, nullptr);
  XSetForeground(dpy, gc, 0x282a36);
  XFillRectangle(dpy, p, gc, 0, 0, kWidth, kHeight);

  // First, so that the baseline holds nothing of the other cases.
  const long before = max_rss_kib();
  for (int n = 0; n < 1100; ++n) {
    const Srgb top{n % 256, n / 256, 90};
    xf::draw_card(dpy, p, nullptr, 30, 30, 750, 346, 18, top, kBottom, kBorder, 1.0, nullptr);
  }
  const double extra_mb = (max_rss_kib() - before) * 1024.0 / 1e6;
  const double card_mb = 768.0 * 364 * 4 / 1e6;
  std::printf(
      "1100 distinct 720x316 cards: %zu cached, extra peak memory %.1f MB  (target <= %.1f MB: "
      "budget %.1f + 10)   literal cache %.0f MB (1025 x %.2f MB, not allocated)\n",
      xf::card_cache().entries.size(), extra_mb, xf::kCardCacheBytes / 1e6 + 10,
      xf::kCardCacheBytes / 1e6, 1025 * card_mb, card_mb);
  xf::card_cache() = xf::CardCache{};
  draw_case(dpy, p, "130x34", 130, 34, 10, 20000);
  draw_case(dpy, p, "720x316", 720, 316, 150, 1000);

  const xf::Card view =
      xf::card_for(720, 316, xf::radius_for(720, 316, 0), kTop, kBottom, kBorder, 1.0, nullptr);
  int width = 0, height = 0;
  const double render =
      microseconds_per_call(50, [&](int) { xf::render_card_rgba(view, width, height); });
  std::printf("render_card_rgba %dx%d  %9.2f us  (target <= 1000 us)\n", width, height, render);

  XCloseDisplay(dpy);
  return 0;
}
