// The label: display lines (mnemonics, greedy wrapping), placement by the alignment factors,
// the selection fill, and the text in the window's font.
#include "toolkit/widgets/label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/kit/widget_fixture.h"
#include "toolkit/design.h"
#include "toolkit/drawing.h"

namespace {

// Checks a label from two sides: the display lines returned by wrap_lines, and the pixels that
// draw leaves in the fixture's pixmap target. Tests that load no font rely on a fixed measure of 8
// pixels a byte and 14 a line, so positions can be written as plain numbers, found by looking for
// the selection colour. Tests that call use_font compute positions from the font's ascent and
// descent, draw the expected text through text_at into a reference pixmap and compare whole
// pictures. A label's fields are set before draw, and loops that draw start each case on a new
// canvas.
constexpr std::uint32_t kSelection = 0x00A0BEE6;  // 160, 190, 230
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class LabelTest : public WidgetTest {
 protected:
  // Draws the expected text with plain Xlib calls, so the reference does not depend on the label's
  // own drawing. The y given to XDrawString is the baseline, not the top of the line, which is why
  // callers add font->ascent to a line's top.
  void text_at(Pixmap p, XFontStruct* font, int x, int baseline, const char* s,
               std::uint32_t colour = kText) {
    GC g = make_gc(colour);
    XSetFont(dpy, g, font->fid);
    XDrawString(dpy, p, g, x, baseline, s, int(std::strlen(s)));
  }
};

TEST_F(LabelTest, DisplayLinesDropMarkersAndWrapGreedilyAtBlanks) {
  struct Case {
    const char* name;
    const char* text;
    bool mnemonic, wrap;
    // At 76 the usable 72 pixels hold the nine bytes of "abcd efgh" exactly; at 75 the remaining
    // 71 do not, and each word gets its own line. At 28 the usable 24 hold "ab" plus one blank and
    // an empty piece, hence the line "ab " with its blank kept.
    int width;  // the usable width is 4 less; 8 pixels a byte
    std::vector<std::string> lines;
  } cases[] = {
      {"doubled, marked and final ampersands", "a&&b&c&", true, false, 100, {"a&bc"}},
      {"markers stay without mnemonics", "a&&b&c&", false, false, 100, {"a&&b&c&"}},
      {"wrapping off keeps one line", "abcd efgh ijkl", true, false, 20, {"abcd efgh ijkl"}},
      {"two words and a blank fit", "abcd efgh ijkl", true, true, 76, {"abcd efgh", "ijkl"}},
      {"one byte short", "abcd efgh ijkl", true, true, 75, {"abcd", "efgh", "ijkl"}},
      {"a long word stays whole", "a verylongword b", true, true, 40, {"a", "verylongword", "b"}},
      {"two blanks give an empty piece", "ab  cd", true, true, 28, {"ab ", "cd"}},
      {"markers go before measuring", "a&b c&d", true, true, 44, {"ab cd"}},
      {"an empty text is one empty line", "", true, true, 50, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkLabel label;
    place(label, 0, 0, c.width, 22);
    label.text = c.text;
    label.mnemonic = c.mnemonic;
    label.wrap = c.wrap;
    EXPECT_EQ(label.wrap_lines(styles.items[0]), c.lines);
  }
}

TEST_F(LabelTest, TheRoundedDesignWidensThePaddingThatWrappingLeaves) {
  apply_design();
  GtkLabel label;
  place(label, 0, 0, 76, 22);
  label.text = "abcd efgh ijkl";
  // The pair "abcd efgh" needs 72 pixels and a single word 32, so 48 admits one word but not two.
  // The same width of 76 without the design holds the pair.
  label.wrap = true;
  // Padding lround(16 * 0.9) = 14 on each side leaves 48 pixels: one word a line.
  EXPECT_EQ(label.wrap_lines(styles.items[0]), (std::vector<std::string>{"abcd", "efgh", "ijkl"}));
}

// Without a font nothing but the selection is drawn, so a selection over the whole text shows
// where the line was placed: 32 pixels wide, a - 2 = 12 high, one pixel below the line top.
TEST_F(LabelTest, AlignmentFactorsPlaceTheLineInTheFreeSpace) {
  struct Case {
    const char* name;
    double halign, valign;
    // Left, top, right and bottom, the last two exclusive. For the centred case half of the free
    // 64 pixels gives 12 + 32 = 44, and half of the free 16 gives 10 + 8 + 1 = 19. An empty Box
    // means that no pixel has the selection colour.
    Box fill;
  } cases[] = {
      {"left, top", 0, 0, {12, 11, 44, 23}},
      {"centred", 0.5, 0.5, {44, 19, 76, 31}},
      {"right, bottom", 1, 1, {76, 27, 108, 39}},
      {"beyond the right stays as given", 1.5, 0, {108, 11, 140, 23}},
      {"never left of the padding", -1, 0, {12, 11, 44, 23}},
      {"above the top is drawn", 0, -0.5, {12, 3, 44, 15}},
      {"NaN acts as 0", kNaN, kNaN, {12, 11, 44, 23}},
      {"infinities act as 0", kInf, -kInf, {12, 11, 44, 23}},
      {"a huge factor is held to the int range", 1e300, 0, {}},
      {"far below the bottom is not drawn", 0, 1e300, {}},
      {"far above the top", 0, -1e300, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new canvas is needed because box_of looks at the whole pixmap: a fill left by the case
    // before would be counted too.
    target = canvas(kWidth, kHeight);
    GtkLabel label;
    place(label, 10, 10, 110, 40);  // 100 x 30: free width 100 - 4 - 32, free height 30 - 14
    label.text = "abcd";
    label.selectable = true;
    label.sel_start = 0;
    label.sel_end = 4;
    label.halign = c.halign;
    label.valign = c.valign;
    label.draw();
    EXPECT_EQ(box_of(target, kSelection), c.fill);
  }
}

TEST_F(LabelTest, SelectionIsMeasuredOnTheTextAndClampedToIt) {
  struct Case {
    const char* name;
    const char* text;
    // Byte offsets with the end exclusive: 1 to 3 fills from 12 + 8 = 20 to 12 + 24 = 36. An end
    // of 100 is held to the six bytes, so the fill stops at 12 + 48 = 60.
    int start, end;
    bool selectable, wrap;
    Box fill;
  } cases[] = {
      {"bytes 1 to 3", "abcdef", 1, 3, true, false, {20, 11, 36, 23}},
      {"end beyond the text", "abcdef", 2, 100, true, false, {28, 11, 60, 23}},
      {"start at the end of the text", "abcdef", 6, 9, true, false, {}},
      {"start beyond the text", "abcdef", 8, 12, true, false, {}},
      {"negative start", "abcdef", -1, 3, true, false, {}},
      {"empty", "abcdef", 3, 3, true, false, {}},
      {"reversed", "abcdef", 4, 2, true, false, {}},
      {"not selectable", "abcdef", 1, 3, false, false, {}},
      {"two lines", "abc def", 0, 3, true, true, {}},
      {"offsets count the markers", "&ab&c", 0, 2, true, false, {12, 11, 28, 23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target = canvas(kWidth, kHeight);
    GtkLabel label;
    place(label, 10, 10, 60, 40);
    label.text = c.text;
    // Top alignment fixes the fill at y 11; centring would move it down by half of the free 16
    // pixels.
    label.valign = 0;
    label.selectable = c.selectable;
    label.wrap = c.wrap;
    label.sel_start = c.start;
    label.sel_end = c.end;
    label.draw();
    EXPECT_EQ(box_of(target, kSelection), c.fill);
  }
}

TEST_F(LabelTest, SetTextDropsTheSelection) {
  GtkLabel label;
  place(label, 10, 10, 110, 40);
  label.text = "abcd";
  label.selectable = true;
  label.sel_start = 0;
  label.sel_end = 2;
  label.set_text("other");
  EXPECT_EQ(label.text, "other");
  EXPECT_EQ(label.sel_start, -1);
  EXPECT_EQ(label.sel_end, -1);
  // No font is loaded, so the new text leaves no pixels and a blank picture proves that the old
  // selection is not filled.
  label.draw();
  EXPECT_EQ(picture(target), blank());
}

TEST_F(LabelTest, ALabelWithoutStylesOrVisibilityDrawsNoText) {
  // Without a font the pictures would be blank anyway, and neither check below would prove
  // anything.
  use_font();
  GtkLabel label;
  place(label, 10, 10, 110, 32);
  label.text = "Scan";
  label.styles = nullptr;  // acts as a manager without styles: no font, so no text
  label.draw();
  EXPECT_EQ(picture(target), blank());
  // The styles come back before the label is hidden, so the second blank picture can only be due
  // to visible.
  label.styles = &styles;
  label.visible = false;
  label.draw();
  EXPECT_EQ(picture(target), blank());
}

TEST_F(LabelTest, ALineInTheWindowFontHangsFromItsTopByTheAscent) {
  XFontStruct* font = use_font();
  const int a = font->ascent + font->descent + 2;
  GtkLabel label;
  place(label, 10, 10, 150, 32);  // the window's 22-pixel labels
  label.text = "Scan &done";
  label.draw();
  Pixmap expected = reference();
  // The box is 22 high, and the line is centred in it by default. The text starts at 10 + 2 = 12,
  // and the marker before "done" is not drawn.
  text_at(expected, font, 12, 10 + (22 - a) / 2 + font->ascent, "Scan done");
  EXPECT_TRUE(same_pixels(target, expected));
}

TEST_F(LabelTest, RightAlignedAndDisabledTextInTheWindowFont) {
  XFontStruct* font = use_font();
  const int a = font->ascent + font->descent + 2;
  GtkLabel label;
  place(label, 10, 10, 150, 50);
  label.text = "Scan";
  label.halign = 1;
  label.valign = 1;
  label.enabled = false;
  label.draw();
  Pixmap expected = reference();
  // The right edge is 150 less 2 pixels of padding, and the line's top is 50 - a, so its last row
  // touches the bottom of the box. The grey is 140 in each channel.
  text_at(expected, font, 148 - XTextWidth(font, "Scan", 4), 50 - a + font->ascent, "Scan",
          0x008C8C8C);
  EXPECT_TRUE(same_pixels(target, expected));
}

TEST_F(LabelTest, LinesThatDoNotFitWholeAreDroppedAndTheBlockMayStartAbove) {
  XFontStruct* font = use_font();
  const int a = font->ascent + font->descent + 2;
  GtkLabel label;
  place(label, 10, 10, 30, 50);  // narrower than any two words
  label.text = "one two three";
  label.wrap = true;
  // The factor 0.5 also applies to negative free space. With a = 15 the block is 45 high in a box
  // of 40, and -2.5 is cut to -2, so the top is 8.
  const int top = 10 + int((40 - 3 * a) * 0.5);
  // These conditions depend on the font and hold for a from 14 to 40: the block starts above the
  // box, two lines end inside it and the third does not. Another font size would stop the test
  // here instead of giving a misleading picture difference.
  ASSERT_LT(top, 10);
  ASSERT_LE(top + 2 * a, 50);
  ASSERT_GT(top + 3 * a, 50);
  label.draw();
  Pixmap expected = reference();
  text_at(expected, font, 12, top + font->ascent, "one");
  text_at(expected, font, 12, top + a + font->ascent, "two");
  EXPECT_TRUE(same_pixels(target, expected));
}

TEST_F(LabelTest, WithoutWrappingALongLineRunsPastTheRightEdge) {
  XFontStruct* font = use_font();
  GtkLabel label;
  place(label, 10, 10, 40, 32);
  label.text = "Delete copies";
  // Top alignment leaves the baseline at 10 + ascent, whatever the line height.
  label.valign = 0;
  label.draw();
  Pixmap expected = reference();
  text_at(expected, font, 12, 10 + font->ascent, "Delete copies");
  EXPECT_TRUE(same_pixels(target, expected));
}

// An ellipsizing label ends each line inside its box; lines beyond its height are not lost
// but carried by the last line shown.
TEST_F(LabelTest, AnEllipsizingLabelEndsItsLinesInsideItsBox) {
  XFontStruct* font = use_font();
  const int a = font->ascent + font->descent + 2;
  const SStyle& style = styles.items[0];
  struct Case {
    const char* name;
    bool wrap;
    int height;                      // in lines
    std::vector<std::string> lines;  // as the label should show them, before fitting
  };
  const Case cases[] = {
      {"one line", false, 1, {"one two three four"}},
      {"wrapped into the height", true, 3, {"one two", "three", "four"}},
      {"more lines than fit", true, 2, {"one two", "three four"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target = canvas(kWidth, kHeight);
    GtkLabel label;
    // The height is exactly c.height lines, so one more line cannot fit. With two lines, "three"
    // and "four" must share the last one, and their 80 pixels exceed the usable 56.
    place(label, 10, 4, 70, 4 + c.height * a);  // 56 pixels usable: seven characters
    label.text = "one two three four";
    label.wrap = c.wrap;
    label.ellipsize = true;
    label.valign = 0;
    label.draw();
    Pixmap expected = reference();
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      text_at(expected, font, 12, 4 + int(i) * a + font->ascent,
              xf::fit_text(style, c.lines[i], 58).c_str());
    EXPECT_TRUE(same_pixels(target, expected));
    // The expected text is cut by xf::fit_text itself, so equal pictures alone would not show that
    // the cut is short enough. This bound checks it against the box's right edge.
    EXPECT_LE(box_of(target, kText).x1, 70);
  }
}

TEST_F(LabelTest, UnderTheDesignThePaddingFollowsTheFont) {
  XFontStruct* font = use_font();
  apply_design();
  GtkLabel label;
  place(label, 10, 10, 150, 40);
  label.text = "Scan";
  label.valign = 0;
  label.draw();
  // The font height counts only from 16 up: 16 gives lround(14.4) = 14, and 20 gives 18. Only the
  // horizontal start moves; the baseline stays at 10 + ascent.
  const int pad = int(std::lround(std::max(16, font->ascent + font->descent) * 0.9));
  Pixmap expected = reference();
  text_at(expected, font, 10 + pad, 10 + font->ascent, "Scan");
  EXPECT_TRUE(same_pixels(target, expected));
}

TEST_F(LabelTest, ColoursStartFromTheActiveTheme) {
  GtkLabel plain;
  EXPECT_EQ(plain.type_name, "GtkLabel");
  EXPECT_EQ(plain.disabled_text.r, 140);
  EXPECT_EQ(plain.selection_color.b, 230);
  const OvTheme* theme = ov_theme_find("github-light");
  // The theme must be active before the next label is constructed, since the colours are read from
  // it without any further call on the label.
  ov_theme_active_ref() = theme;
  GtkLabel themed;
  EXPECT_EQ(themed.disabled_text.g, theme->muted.g);
  EXPECT_EQ(themed.selection_color.r, theme->panel.r);
}

}  // namespace
