/*
 * Prepares a canvas, a GC and one style of known colours for each widget test, and reads drawn
 * pixels back as data. SetUp resets the global cache switch and theme before the base fixture
 * starts, then registers the style that place hands to widgets. The reading helpers all fetch the
 * full canvas as a row-by-row array, where pixel (x, y) is at y * kWidth + x.
 */
#include "tests/kit/widget_fixture.h"

#include <algorithm>
#include <cstdio>

#include "themes/themes.h"
#include "toolkit/cache.h"
#include "toolkit/design.h"

namespace {

// Takes eight bits a channel, red highest: 0x00646464 becomes (100, 100, 100).
Srgb colour_of(std::uint32_t pixel) {
  return Srgb{int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
}

}  // namespace

void WidgetTest::SetUp() {
  xf::no_cache() = 0;
  ov_theme_active_ref() = nullptr;
  ToolkitTest::SetUp();
  target = canvas(kWidth, kHeight);
  gc = make_gc();
  styles.display = dpy;
  SStyle s;
  s.bg_pixel = kBg;
  s.active_pixel = kActive;
  s.border_pixel = kBorder;
  s.text_pixel = kText;
  s.bg_color = colour_of(kBg);
  s.active_color = colour_of(kActive);
  s.border_color = colour_of(kBorder);
  s.text_color = colour_of(kText);
  s.valid = true;
  s.name = "plain";
  styles.items.push_back(s);
}

void WidgetTest::TearDown() {
  // The active theme is global, so one chosen by a test would outlast it.
  ov_theme_active_ref() = nullptr;
  ToolkitTest::TearDown();
}

void WidgetTest::place(WidgetCore& widget, int x0, int y0, int x1, int y1) {
  // The widget gets a pointer to the fixture's styles, so later changes such as use_font reach it
  // too.
  place_widget(widget, {dpy, 0, target, gc, &styles}, x0, y0, x1, y1);
}

XFontStruct* WidgetTest::use_font() {
  XFontStruct* font = xf::load_font_cached(dpy, xf::kInterfaceFont);
  EXPECT_NE(font, nullptr);
  // Changes the style that SetUp added first. A failed load is reported but does not stop the
  // test, and null is returned.
  styles.items[0].font = font;
  return font;
}

void WidgetTest::apply_design() { ov_apply_design(ov_theme_find("github-light")); }

void PrintTo(const Box& b, std::ostream* os) {
  *os << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}

Box WidgetTest::box_of(Drawable d, std::uint32_t colour) {
  const std::vector<std::uint32_t> w = words(d, kWidth, kHeight);
  // Starts inside out, so the first hit sets all four sides: a lone pixel at (5, 7) gives (5,
  // 7)-(6, 8).
  Box box{kWidth, kHeight, 0, 0};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (w[std::size_t(y) * kWidth + x] == colour) {
        box.x0 = std::min(box.x0, x);
        box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x + 1);
        box.y1 = std::max(box.y1, y + 1);
      }
  // Any hit makes x1 at least 1, so 0 means the colour was not found.
  return box.x1 == 0 ? Box{} : box;
}

::testing::AssertionResult WidgetTest::same_pixels(Drawable actual, Drawable expected) {
  const std::vector<std::uint32_t> a = picture(actual), e = picture(expected);
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  int shown = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == e[i]) continue;
    if (shown == 0) result = ::testing::AssertionFailure();
    // Every difference is counted but only the first eight are listed. Index 325 is reported as
    // (5, 2), since 325 = 2 * 160 + 5.
    if (shown++ < 8) {
      char line[80];
      std::snprintf(line, sizeof line, "\n  (%d, %d): %06x, expected %06x", int(i % kWidth),
                    int(i / kWidth), a[i], e[i]);
      result << line;
    }
  }
  if (shown > 8) result << "\n  ... " << shown << " pixels differ";
  return result;
}

// The area is not clipped, so it must lie within the canvas.
std::vector<std::string> WidgetTest::rows(Drawable d, Box area,
                                          const std::map<std::uint32_t, char>& legend) {
  const std::vector<std::uint32_t> w = picture(d);
  std::vector<std::string> out;
  for (int y = area.y0; y < area.y1; ++y) {
    std::string row;
    for (int x = area.x0; x < area.x1; ++x) {
      auto it = legend.find(w[std::size_t(y) * kWidth + x]);
      row += it == legend.end() ? '?' : it->second;
    }
    out.push_back(row);
  }
  return out;
}
