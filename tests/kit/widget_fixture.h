// Widgets drawn into a pixmap of a fresh headless display, in the flat look unless a test
// applies the design, with no theme chosen and the caches on. The window's style manager holds one
// hand-made style without a font (8 pixels a byte, fixed line heights) with a distinct pixel for
// every role; `use_font` adds the window's monospaced font, whose measures tests read from the
// loaded font.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>

#include "tests/kit/display_fixture.h"
#include "toolkit/style.h"
#include "toolkit/widgets/widget_core.h"
#include "toolkit/window_look.h"

constexpr std::uint32_t kBg = 0x00C8C8C8;
constexpr std::uint32_t kActive = 0x00646464;
constexpr std::uint32_t kBorder = 0x000000FF;
constexpr std::uint32_t kText = 0x00FF0000;

// The smallest rectangle holding every pixel of one colour; all zero when there is none.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // right and bottom exclusive
  bool operator==(const Box&) const = default;
};
void PrintTo(const Box& b, std::ostream* os);

class WidgetTest : public ToolkitTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Points the widget at the test's display, canvas, GC and styles, on the given rectangle.
  void place(WidgetCore& widget, int x0, int y0, int x1, int y1);
  // Gives the hand-made style the window's font; returns it (tests take positions from it).
  XFontStruct* use_font();
  // Turns the rounded design on, as a theme would.
  void apply_design();
  // A fresh canvas of the same size to draw the expected picture on.
  Pixmap reference() { return canvas(kWidth, kHeight); }
  std::vector<std::uint32_t> picture(Drawable d) { return words(d, kWidth, kHeight); }
  std::vector<std::uint32_t> blank() {
    return std::vector<std::uint32_t>(kWidth * kHeight, kWhite);
  }

  Box box_of(Drawable d, std::uint32_t colour);
  // The area as text, one string a row: each pixel by its character in `legend`, '?' when it
  // has none there.
  std::vector<std::string> rows(Drawable d, Box area, const std::map<std::uint32_t, char>& legend);
  // Success when the two drawables hold the same pixels; else the first differences.
  ::testing::AssertionResult same_pixels(Drawable actual, Drawable expected);

  static constexpr int kWidth = 160;
  static constexpr int kHeight = 60;
  SStyle_Manager styles;
  Pixmap target = 0;
  GC gc = nullptr;
};
