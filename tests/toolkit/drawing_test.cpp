// The drawing primitives in both looks, on headless pixmaps: the flat look against the Xlib
// requests it stands for, the card look against the card rules written out in card_reference.
#include "toolkit/drawing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "tests/kit/card_reference.h"
#include "tests/kit/display_fixture.h"
#include "toolkit/design.h"
#include "winx11/x11_internal.h"

namespace {

const Srgb kBg{70, 110, 160}, kBorder{200, 210, 220}, kFill{230, 120, 40};

// Packs the channels without masking, so each must lie in 0 to 255: kBg {70, 110, 160} becomes
// 0x466EA0.
std::uint32_t pixel_of(const Srgb& c) { return std::uint32_t(c.r << 16 | c.g << 8 | c.b); }

// Colours and pixels must name the same values: the flat expectations are built from the pixels,
// the card expectations from the Srgb colours. The font stays unset, which the text test relies
// on.
SStyle style_of(int radius, int line_width) {
  SStyle s;
  s.bg_color = kBg;
  s.border_color = kBorder;
  s.bg_pixel = pixel_of(kBg);
  s.border_pixel = pixel_of(kBorder);
  s.valid = true;
  s.radius = radius;
  s.line_width = line_width;
  return s;
}

// Moves each channel 7% of the way to white and rounds: 160 becomes 160 + 95 * 0.07 = 166.65, so
// 167.
Srgb lighten(const Srgb& c) {
  const auto up = [](int v) { return int(std::lround(v + (255 - v) * 0.07)); };
  return {up(c.r), up(c.g), up(c.b)};
}

// Takes the fraction f off each channel and rounds: white with f = 0.22 becomes 255 - 56.1 =
// 198.9, so 199.
Srgb darken(const Srgb& c, double f) {
  const auto down = [f](int v) { return int(std::lround(v - v * f)); };
  return {down(c.r), down(c.g), down(c.b)};
}

// The card that draw_card puts for a w x h rectangle with the initial design record.
xf::CardSpec card(int w, int h, int radius, Srgb top, Srgb bottom, Srgb border, double scale) {
  xf::CardSpec s;
  s.w = w;
  s.h = h;
  s.radius = radius;
  s.border_width = 1;
  s.shadow_dy = 6;
  s.shadow_blur = 16;
  // 0.45 is the initial record's shadow_alpha, so a scale of 0.5 expects 0.225 and a scale of 1.0
  // the full shadow.
  s.shadow_alpha = 0.45 * scale;
  s.top = top;
  s.bottom = bottom;
  s.border = border;
  return s;
}

// Each expected picture is built by a second route, flat_by_hand for the flat look and
// card_on_white for the card look, and compared with the whole canvas. A stray pixel outside the
// control therefore fails a test as well.
class DrawingTest : public ToolkitTest {
 protected:
  static constexpr int kW = 200, kH = 100;

  // x0, y0 is the corner of the card itself. The composed picture also holds the shadow margin, so
  // it starts pad pixels further left and up.
  std::vector<std::uint32_t> card_on_white(const xf::CardSpec& s, int x0, int y0) {
    const int pad = card_reference::pad(s);
    return card_reference::composed(s, x0 - pad, y0 - pad, kW, kH, kWhite);
  }

  // Sets only the applied flag. The other fields keep their initial values, which are the ones
  // card() writes into its spec.
  void design_on() { xf::design_ref().applied = true; }

  // One string per row: 'b' background, 'o' border, '.' white, '?' anything else.
  std::vector<std::string> looks(Drawable p, int width, int height) {
    std::vector<std::uint32_t> w = words(p, width, height);
    std::vector<std::string> rows(height, std::string(width, '?'));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The pixels come row by row without padding, so (x, y) is at y * width + x.
        const std::uint32_t v = w[std::size_t(y) * width + x];
        rows[y][x] = v == kWhite              ? '.'
                     : v == pixel_of(kBg)     ? 'b'
                     : v == pixel_of(kBorder) ? 'o'
                                              : '?';
      }
    return rows;
  }

  // The flat look as the requests it is made of: two rectangles and four pies, then four lines
  // and four arcs, or a plain rectangle and its outline when two corners do not fit.
  void flat_by_hand(Drawable p, GC gc, int x0, int y0, int x1, int y1, int rr, int line_width) {
    // X measures arc angles in 64ths of a degree, counter-clockwise from three o'clock, so q is a
    // quarter turn. Starting at q fills the top left corner, 0 the top right, 3 * q the bottom
    // right and 2 * q the bottom left.
    const int w = x1 - x0, h = y1 - y0, q = 90 * 64;
    XSetForeground(dpy, gc, pixel_of(kBg));
    // Two corners must fit strictly inside the shorter side. A 130 x 34 box with radius 6 is round
    // because 12 < 34; a 10 x 10 box is not because 12 > 10, and a side of exactly 12 would be
    // plain too.
    const bool round = rr > 0 && 2 * rr < std::min(w, h);
    if (round) {
      // The two rectangles form a cross that leaves an rr x rr square open at each corner for the
      // pies. For 130 x 34 with radius 6 they are 118 x 34 at (26, 30) and 130 x 22 at (20, 36).
      XFillRectangle(dpy, p, gc, x0 + rr, y0, w - 2 * rr, h);
      XFillRectangle(dpy, p, gc, x0, y0 + rr, w, h - 2 * rr);
      XFillArc(dpy, p, gc, x0, y0, 2 * rr, 2 * rr, q, q);
      XFillArc(dpy, p, gc, x1 - 2 * rr, y0, 2 * rr, 2 * rr, 0, q);
      XFillArc(dpy, p, gc, x1 - 2 * rr, y1 - 2 * rr, 2 * rr, 2 * rr, 3 * q, q);
      XFillArc(dpy, p, gc, x0, y1 - 2 * rr, 2 * rr, 2 * rr, 2 * q, q);
    } else {
      XFillRectangle(dpy, p, gc, x0, y0, w, h);
    }
    // The same GC served the fill, so the colour may change only after the last fill request.
    XSetForeground(dpy, gc, pixel_of(kBorder));
    XSetLineAttributes(dpy, gc, line_width, LineSolid, CapButt, JoinMiter);
    if (!round) {
      // XDrawRectangle covers w + 1 by h + 1 pixels, so the outline runs through x1 and y1, while
      // the fill ends one pixel before them.
      XDrawRectangle(dpy, p, gc, x0, y0, w, h);
      return;
    }
    // The lines stop rr short of the corners, where the arcs take over.
    XDrawLine(dpy, p, gc, x0 + rr, y0, x1 - rr, y0);
    XDrawLine(dpy, p, gc, x1, y0 + rr, x1, y1 - rr);
    XDrawLine(dpy, p, gc, x0, y0 + rr, x0, y1 - rr);
    XDrawLine(dpy, p, gc, x0 + rr, y1, x1 - rr, y1);
    XDrawArc(dpy, p, gc, x0, y0, 2 * rr, 2 * rr, q, q);
    XDrawArc(dpy, p, gc, x1 - 2 * rr, y0, 2 * rr, 2 * rr, 0, q);
    XDrawArc(dpy, p, gc, x1 - 2 * rr, y1 - 2 * rr, 2 * rr, 2 * rr, 3 * q, q);
    XDrawArc(dpy, p, gc, x0, y1 - 2 * rr, 2 * rr, 2 * rr, 2 * q, q);
  }
};

TEST_F(DrawingTest, FlatFillAndOutlineAreTheirXlibRequests) {
  struct Case {
    const char* name;
    int x0, y0, x1, y1, radius, line_width;
  } cases[] = {{"button with 6-pixel corners", 20, 30, 150, 64, 6, 1},
               {"no radius", 20, 30, 150, 64, 0, 1},
               {"radius too large for the box", 20, 30, 30, 40, 6, 1},
               {"two-pixel outline", 20, 30, 150, 64, 6, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixmap drawn = canvas(kW, kH), by_hand = canvas(kW, kH);
    // Separate GCs keep the foreground and line width set by one drawing from leaking into the
    // other.
    GC gc = make_gc(), hand_gc = make_gc();
    const SStyle style = style_of(c.radius, c.line_width);
    xf::draw_polished_control(dpy, drawn, gc, style, c.x0, c.y0, c.x1, c.y1);
    flat_by_hand(by_hand, hand_gc, c.x0, c.y0, c.x1, c.y1, c.radius, c.line_width);
    EXPECT_EQ(words(drawn, kW, kH), words(by_hand, kW, kH));
    // A flat fill must leave no record behind, because a valid one makes the next matching
    // one-pixel outline disappear.
    EXPECT_FALSE(xf::rounded_fill_rect().valid);
  }
}

TEST_F(DrawingTest, FlatButtonHasPieCornersAndItsOutlineCoversTheFarEdges) {
  Pixmap p = canvas(kW, kH);
  GC gc = make_gc();
  xf::draw_polished_control(dpy, p, gc, style_of(6, 1), 20, 30, 150, 64);
  EXPECT_EQ(pixel(p, 20, 30), kWhite);              // the corner is cut
  EXPECT_EQ(pixel(p, 26, 30), pixel_of(kBorder));   // the top line starts rr in
  EXPECT_EQ(pixel(p, 85, 47), pixel_of(kBg));       // the middle is filled
  EXPECT_EQ(pixel(p, 150, 47), pixel_of(kBorder));  // right edge x1 is outlined
  EXPECT_EQ(pixel(p, 85, 64), pixel_of(kBorder));   // bottom edge y1 too
  // The fill ends at column 149 and the outline adds column 150, so 151 is the first untouched
  // one.
  EXPECT_EQ(pixel(p, 151, 47), kWhite);
}

TEST_F(DrawingTest, CornersThatDoNotFitMakeAPlainSquareAndAPlainOutline) {
  // 10 x 10 with radius 6: two corners need 12 pixels, so the fill is the square and the outline
  // its rectangle, nothing outside the 11 x 11 box.
  Pixmap p = canvas(14, 14);
  GC gc = make_gc();
  const SStyle style = style_of(6, 1);
  xf::fill_rounded_rect(dpy, p, gc, style, 2, 2, 12, 12);
  std::vector<std::string> filled(14, std::string(14, '.'));
  // The fill excludes the far edges: columns and rows 2 to 11, ten each way.
  for (int y = 2; y < 12; ++y) filled[y].replace(2, 10, 10, 'b');
  EXPECT_EQ(looks(p, 14, 14), filled);
  xf::draw_rounded_outline(dpy, p, gc, style, 2, 2, 12, 12);
  // The outline replaces the first row and column of the fill and adds row and column 12, which
  // leaves 9 x 9 background pixels inside.
  const std::vector<std::string> outlined = {
      "..............", "..............", "..ooooooooooo.", "..obbbbbbbbbo.", "..obbbbbbbbbo.",
      "..obbbbbbbbbo.", "..obbbbbbbbbo.", "..obbbbbbbbbo.", "..obbbbbbbbbo.", "..obbbbbbbbbo.",
      "..obbbbbbbbbo.", "..obbbbbbbbbo.", "..ooooooooooo.", ".............."};
  EXPECT_EQ(looks(p, 14, 14), outlined);
}

TEST_F(DrawingTest, ReversedRectanglesDrawNothingFlat) {
  Pixmap p = canvas(40, 40);
  GC gc = make_gc();
  XSetForeground(dpy, gc, pixel_of(kFill));
  const SStyle style = style_of(6, 1);
  // The calls cover both axes reversed, then x alone, then y alone, so a check on one axis only
  // would not be enough.
  xf::fill_rounded_rect(dpy, p, gc, style, 30, 30, 10, 10);
  xf::draw_rounded_outline(dpy, p, gc, style, 30, 10, 10, 30);
  xf::draw_polished_control(dpy, p, gc, style, 10, 30, 30, 10);
  xf::draw_shell(dpy, p, gc, style, kFill, true, 1.0, 30, 30, 10, 10, false);
  // In 32-bit arithmetic INT_MIN - INT_MAX wraps to 1, which would look like a valid width. The
  // order of the edges has to be judged without that wrap.
  xf::draw_polished_control(dpy, p, gc, style, INT_MAX, 0, INT_MIN, 20);
  EXPECT_EQ(words(p, 40, 40), std::vector<std::uint32_t>(40 * 40, kWhite));
}

// INT_MAX - INT_MIN is 4294967295, which wraps to -1 in an int. Such a box cannot be a card, yet
// its visible rows must still be filled across the whole canvas, with neither the fill record nor
// the shell flag set.
TEST_F(DrawingTest, RectanglesWiderThanIntFallBackToTheFlatLookWithoutWrapping) {
  design_on();
  Pixmap p = canvas(40, 40);
  GC gc = make_gc();
  const SStyle style = style_of(0, 1);
  xf::fill_rounded_rect(dpy, p, gc, style, INT_MIN, 0, INT_MAX, 10);
  EXPECT_FALSE(xf::rounded_fill_rect().valid);
  XSetForeground(dpy, gc, pixel_of(kFill));  // the shell's caller sets its fill colour
  xf::draw_shell(dpy, p, gc, style, kFill, true, 1.0, INT_MIN, 20, INT_MAX, 30, false);
  EXPECT_FALSE(xf::shell_rounded_flag());
  std::vector<std::string> expected(40, std::string(40, '.'));
  for (int y = 0; y < 10; ++y) expected[y] = std::string(40, 'b');
  for (int y = 20; y < 30; ++y) expected[y] = std::string(40, '?');  // kFill
  EXPECT_EQ(looks(p, 40, 40), expected);
}

TEST_F(DrawingTest, CardFillIsRecordedAndCarriesItsOwnOutline) {
  design_on();
  Pixmap p = canvas(kW, kH);
  GC gc = make_gc();
  const SStyle thin = style_of(6, 1);
  xf::fill_rounded_rect(dpy, p, gc, thin, 20, 30, 150, 64);
  // Bound by reference, so the later check sees the outline call clear the record.
  const xf::RoundedFill& last = xf::rounded_fill_rect();
  EXPECT_TRUE(last.valid);
  EXPECT_EQ(last.x0, 20);
  EXPECT_EQ(last.y1, 64);
  // radius_for(130, 34, 0) = 8, shadow at half strength.
  const auto expected =
      card_on_white(card(130, 34, 8, lighten(kBg), darken(kBg, 0.05), kBorder, 0.5), 20, 30);
  EXPECT_EQ(words(p, kW, kH), expected);

  // Same rectangle and a line width of 1: the call uses up the record and draws nothing. The
  // picture must stay identical to the card alone.
  xf::draw_rounded_outline(dpy, p, gc, thin, 20, 30, 150, 64);
  EXPECT_FALSE(last.valid);
  EXPECT_EQ(words(p, kW, kH), expected);  // suppressed: the card's band is the outline

  xf::draw_rounded_outline(dpy, p, gc, thin, 20, 30, 150, 64);  // the record was consumed
  EXPECT_EQ(pixel(p, 85, 30), pixel_of(kBorder));
}

TEST_F(DrawingTest, AnOutlineGoesOnTopOfTheCardWhenThickOrForAnotherRectangle) {
  design_on();
  struct Case {
    const char* name;
    int line_width, outline_y1;
    // The card ends at column 149 and row 63, so (150, 47) and (85, 65) lie outside it and can
    // only be coloured by the outline.
    int probe_x, probe_y;  // a pixel of the outline, not of the card's band
  } cases[] = {{"two pixels wide", 2, 64, 150, 47}, {"another rectangle", 1, 65, 85, 65}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixmap p = canvas(kW, kH);
    GC gc = make_gc();
    // With radius 0 the outline is a plain rectangle, so both probes sit on straight edges.
    const SStyle style = style_of(0, c.line_width);
    xf::fill_rounded_rect(dpy, p, gc, style, 20, 30, 150, 64);
    xf::draw_rounded_outline(dpy, p, gc, style, 20, 30, 150, c.outline_y1);
    EXPECT_EQ(pixel(p, c.probe_x, c.probe_y), pixel_of(kBorder));
    // Callers go on drawing with this GC, so the width left in it is part of the observable
    // result.
    EXPECT_EQ(gc->line_width, c.line_width);  // the GC keeps the outline's width
  }
}

TEST_F(DrawingTest, PolishedControlUnderTheDesignIsACardWithoutAnExtraOutline) {
  design_on();
  Pixmap p = canvas(kW, kH);
  GC gc = make_gc();
  xf::draw_polished_control(dpy, p, gc, style_of(6, 1), 20, 30, 150, 64);
  // Radius lround(min(max(16, 0), 40) * 0.5) = 8, the full shadow.
  EXPECT_EQ(words(p, kW, kH),
            card_on_white(card(130, 34, 8, lighten(kBg), darken(kBg, 0.05), kBorder, 1.0), 20, 30));
  // Differs from a separate fill and outline, where a two-pixel line is drawn over the card: here
  // the style's line width has no effect on the card look.
  xf::draw_polished_control(dpy, p, gc, style_of(6, 2), 20, 30, 150, 64);
  EXPECT_NE(pixel(p, 85, 30), pixel_of(kBorder));  // not even with a thick line
}

TEST_F(DrawingTest, AnInvalidStyleOrRoundingSwitchedOffDrawsFlatUnderTheDesign) {
  design_on();
  // Only the valid flag is cleared. The pixels stay usable, and the flat drawing is still expected
  // to use them.
  SStyle invalid = style_of(6, 1);
  invalid.valid = false;
  struct Case {
    const char* name;
    SStyle style;
    const char* rounded;  // ORVANE_ROUNDED, null: unset
  } cases[] = {{"invalid style", invalid, nullptr}, {"ORVANE_ROUNDED=off", style_of(6, 1), "off"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the drawing call, because the switch is read from the environment when the
    // control is drawn.
    if (c.rounded) setenv("ORVANE_ROUNDED", c.rounded, 1);
    Pixmap drawn = canvas(kW, kH), by_hand = canvas(kW, kH);
    xf::draw_polished_control(dpy, drawn, make_gc(), c.style, 20, 30, 150, 64);
    flat_by_hand(by_hand, make_gc(), 20, 30, 150, 64, 6, 1);
    EXPECT_EQ(words(drawn, kW, kH), words(by_hand, kW, kH));
    // Cleared within the loop so that the value does not reach a later case.
    unsetenv("ORVANE_ROUNDED");
  }
}

// A card needs the design, the caller's request and a box that fits an int; an invalid style does
// not prevent it. White is replaced by the style's background only when adapt_white is set and the
// style is valid. With an invalid style white stays white, and the border becomes white darkened
// by 0.22, which is 199 in each channel.
TEST_F(DrawingTest, ShellsAreCardsUnderTheDesignAndPlainFillsOtherwise) {
  const Srgb white{255, 255, 255};
  SStyle invalid = style_of(6, 1);
  invalid.valid = false;
  struct Case {
    const char* name;
    bool design;
    SStyle style;
    Srgb fill;
    bool use_card, adapt_white;
    bool flag;
    Srgb card_colour, card_border;  // of the card, when flag
  } cases[] = {
      {"design off", false, style_of(6, 1), kFill, true, true, false, {}, {}},
      {"card", true, style_of(6, 1), kFill, true, false, true, kFill, kBorder},
      {"white adapted to the style", true, style_of(6, 1), white, true, true, true, kBg, kBorder},
      {"white kept", true, style_of(6, 1), white, true, false, true, white, kBorder},
      {"no card asked", true, style_of(6, 1), kFill, false, true, false, {}, {}},
      {"invalid style: border from the fill", true, invalid, white, true, true, true, white,
       darken(white, 0.22)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xf::design_ref().applied = c.design;
    // Preset to the opposite of the expected value, so the check proves that draw_shell writes the
    // flag both when it draws a card and when it does not.
    xf::shell_rounded_flag() = !c.flag;
    Pixmap p = canvas(kW, kH);
    // The plain fill uses the foreground the caller left in the GC, so it has to be the fill
    // colour already.
    GC gc = make_gc(pixel_of(c.fill));
    xf::draw_shell(dpy, p, gc, c.style, c.fill, c.use_card, 0.8, 20, 30, 40, 50, c.adapt_white);
    EXPECT_EQ(xf::shell_rounded_flag(), c.flag);
    std::vector<std::uint32_t> expected(kW * kH, kWhite);
    if (c.flag) {
      // radius_for(20, 20, 0) = 8.
      expected = card_on_white(
          card(20, 20, 8, lighten(c.card_colour), darken(c.card_colour, 0.05), c.card_border, 0.8),
          20, 30);
    } else {
      // The plain shell is square despite the style's radius of 6, and ends before x1 and y1:
      // columns 20 to 39, rows 30 to 49.
      for (int y = 30; y < 50; ++y)
        for (int x = 20; x < 40; ++x) expected[std::size_t(y) * kW + x] = pixel_of(c.fill);
    }
    EXPECT_EQ(words(p, kW, kH), expected);
  }
}

// The far edges x1 and y1 count as inside. With radius 8 the top left arc is centred on (18, 28):
// (10, 20) is 8 away on both axes, 128 > 64, so it misses, while (13, 23) is 5 away on both, 50 <=
// 64, so it hits.
TEST_F(DrawingTest, RoundedHitTestCutsTheCornersOnlyUnderTheDesign) {
  struct Case {
    const char* name;
    int x, y;
    bool flat, rounded;
  } cases[] = {
      {"corner pixel", 10, 20, true, false},
      {"top middle", 25, 20, true, true},
      {"bottom middle", 25, 40, true, true},
      {"left middle", 10, 30, true, true},
      {"right middle", 40, 30, true, true},
      {"far corner", 40, 40, true, false},
      {"inside the corner's arc", 13, 23, true, true},
      {"just beyond the right edge", 41, 30, false, false},
      {"above", 25, 19, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xf::design_ref().applied = false;
    EXPECT_EQ(xf::rounded_contains(c.x, c.y, 10, 20, 40, 40, 8), c.flat);
    xf::design_ref().applied = true;
    EXPECT_EQ(xf::rounded_contains(c.x, c.y, 10, 20, 40, 40, 8), c.rounded);
  }
  // The loop leaves the design applied, so here the radius alone makes the corner square, and in
  // the next check the environment alone does.
  EXPECT_TRUE(xf::rounded_contains(10, 20, 10, 20, 40, 40, 0));  // no radius: square
  setenv("ORVANE_ROUNDED", "off", 1);
  EXPECT_TRUE(xf::rounded_contains(10, 20, 10, 20, 40, 40, 8));
  unsetenv("ORVANE_ROUNDED");
  // Squares and sizes near the int limits: 64-bit arithmetic.
  EXPECT_FALSE(xf::rounded_contains(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX));
  // The radius is almost half of the 4294967295-pixel side, so the shape is nearly a circle about
  // the origin: its centre hits, its corner does not.
  EXPECT_TRUE(xf::rounded_contains(0, 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX));
}

// The text is 13 bytes, 104 pixels, and the ellipsis takes 24. At 103 pixels, 79 are left for
// text, which hold 9 bytes: "Delete co...". Below 24 the ellipsis is dropped and the bytes that
// fit stand alone, so 23 gives "De". Zero and negative widths give an empty string.
TEST_F(DrawingTest, FitTextShortensByBytesAndAddsAnEllipsisWhenItFits) {
  const SStyle no_font = style_of(6, 1);  // 8 pixels a byte
  struct Case {
    int width;
    const char* expected;
  } cases[] = {{104, "Delete copies"},
               {500, "Delete copies"},
               {103, "Delete co..."},
               {40, "De..."},
               {24, "..."},
               {23, "De"},
               {10, "D"},
               {7, ""},
               {0, ""},
               {-5, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(xf::fit_text(no_font, "Delete copies", c.width), c.expected) << c.width;
  EXPECT_EQ(xf::fit_text(no_font, "", 0), "");
  EXPECT_EQ(xf::fit_text(no_font, "", 5), "");
}

}  // namespace
