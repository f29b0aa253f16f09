/*
 * Opens a display for each test and turns drawables into plain values that assertions can compare.
 * Reading goes through XGetImage, while canvas() fills the pixmap's memory directly. ToolkitTest
 * wraps this with a reset of the toolkit's global records, before the display is opened and again
 * before it is closed.
 */
#include "tests/kit/display_fixture.h"

#include <stdlib.h>

#include "toolkit/cache.h"
#include "toolkit/card_cache.h"
#include "toolkit/design.h"
#include "toolkit/drawing.h"
#include "winx11/x11_internal.h"

void DisplayTest::SetUp() {
  dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
}

void DisplayTest::TearDown() { XCloseDisplay(dpy); }

Pixmap DisplayTest::canvas(int width, int height, std::uint32_t fill) {
  Pixmap p = XCreatePixmap(dpy, OVXRootWindow(dpy, 0), width, height, 32);
  winx11::DrawableImpl* record = winx11::find_drawable(p);
  // Written without a GC or drawing call, so the starting content does not depend on the drawing
  // code under test. The size is widened before multiplying to avoid int overflow.
  std::fill_n(record->bits, std::size_t(width) * height, fill);
  return p;
}

std::uint32_t DisplayTest::pixel(Drawable d, int x, int y) {
  XImage* image = XGetImage(dpy, d, x, y, 1, 1, AllPlanes, ZPixmap);
  // The image holds just the requested pixel, hence (0, 0) and not (x, y).
  std::uint32_t value = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return value;
}

std::vector<std::uint32_t> DisplayTest::words(Drawable d, int width, int height) {
  XImage* image = XGetImage(dpy, d, 0, 0, width, height, AllPlanes, ZPixmap);
  std::vector<std::uint32_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.push_back(XGetPixel(image, x, y));
  XDestroyImage(image);
  return out;
}

std::vector<std::string> DisplayTest::grid(Drawable d, int width, int height) {
  std::vector<std::uint32_t> w = words(d, width, height);
  std::vector<std::string> rows(height, std::string(width, '.'));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (w[std::size_t(y) * width + x] != kWhite) rows[y][x] = '#';
  return rows;
}

GC DisplayTest::make_gc(std::uint32_t foreground) {
  XGCValues values{};
  values.foreground = foreground;
  return XCreateGC(dpy, OVXRootWindow(dpy, 0), GCForeground, &values);
}

void ToolkitTest::SetUp() {
  // The environment is set before DisplayTest::SetUp, which opens the display.
  setenv("ORVANE_WINDOW_SYSTEM", "headless", 1);
  unsetenv("ORVANE_ROUNDED");
  reset();
  DisplayTest::SetUp();
}

void ToolkitTest::TearDown() {
  reset();
  DisplayTest::TearDown();
}

void ToolkitTest::reset() {
  // These records outlive a test, so one left changed would leak into the next test in the same
  // process.
  xf::no_cache() = 0;
  xf::design_ref() = xf::Design{};
  xf::card_cache() = xf::CardCache{};
  xf::rounded_fill_rect() = xf::RoundedFill{};
  xf::shell_rounded_flag() = false;
}
