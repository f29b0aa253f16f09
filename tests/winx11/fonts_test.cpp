// Font names, metrics, UTF-8 widths and text drawing. Glyph shapes differ between font versions,
// so drawing is checked only for what is stable: where the ink lies and what colour it has.
#include <climits>
#include <cstring>

#include "tests/kit/display_fixture.h"
#include "winx11/x11_internal.h"

namespace {

// In a name that starts with a dash, field 7 is the pixel height:
// "-misc-fixed-medium-r-normal--13-*" has an empty field 6 and then 13. A height that is 0, a star
// or missing becomes 13, and one too large for an int stops at 0x7FFFFFFF.
TEST(FontNames, MapOntoFaceSizeWeightAndSlant) {
  struct Case {
    const char* name;
    bool monospace;
    int pixel_height;
    bool bold, italic;
  };
  const std::vector<Case> cases = {
      {nullptr, true, 13, false, false},
      {"fixed", true, 13, false, false},
      {"helvetica", false, 13, false, false},
      {"-misc-fixed-medium-r-normal--13-*", true, 13, false, false},
      {"-adobe-helvetica-bold-r-normal--18-*-*-*-*-*-*-*", false, 18, true, false},
      {"-adobe-courier-medium-i-normal--10-*-*-*-*-*-*-*", true, 10, false, true},
      {"-misc-fixed-bold-r-normal--0-*", true, 13, true, false},
      {"-misc-fixed-medium-r-normal--*-*", true, 13, false, false},
      {"DejaVu Sans Mono", true, 13, false, false},
      {"Sans Oblique", false, 13, false, true},
      {"-a-b-c-d-e-f-", false, 13, false, false},  // the empty field 7 counts as absent
      {"-a-b-c-d-e-f-99999999999999", false, 0x7FFFFFFF, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    platform::FontRequest r = winx11::parse_font_name(c.name);
    EXPECT_EQ(r.monospace, c.monospace);
    EXPECT_EQ(r.pixel_height, c.pixel_height);
    EXPECT_EQ(r.bold, c.bold);
    EXPECT_EQ(r.italic, c.italic);
  }
}

class FontsTest : public DisplayTest {
 protected:
  XFontStruct* load(const char* name) {
    XFontStruct* font = XLoadQueryFont(dpy, name);
    EXPECT_NE(font, nullptr) << name;
    return font;
  }
};

// Loading one name twice gives two fonts with consecutive ids, so each can be freed on its own.
// min_bounds.width holds the average width, which equals the maximum only in a monospaced font.
// per_char is null, so widths of single characters have to come from XTextWidth.
TEST_F(FontsTest, LoadsDescribeTheFontAndNeverShareIds) {
  XFontStruct* a = load("fixed");
  XFontStruct* b = load("fixed");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->fid, b->fid);
  EXPECT_EQ(b->fid, a->fid + 1);
  EXPECT_EQ(a->min_bounds.width, a->max_bounds.width) << "monospaced";
  EXPECT_EQ(a->min_bounds.width, XTextWidth(a, "M", 1));
  EXPECT_GT(a->ascent, 0);
  EXPECT_GT(a->descent, 0);
  EXPECT_EQ(a->max_bounds.ascent, a->ascent);
  EXPECT_EQ(a->min_char_or_byte2, 32u);
  EXPECT_EQ(a->max_char_or_byte2, 255u);
  EXPECT_EQ(a->per_char, nullptr);

  XFontStruct* sans = load("helvetica");
  ASSERT_TRUE(sans);
  EXPECT_LT(sans->min_bounds.width, sans->max_bounds.width) << "average below maximum";
  EXPECT_GT(sans->min_bounds.width, 0);

  XFontStruct* big = load("-adobe-helvetica-bold-r-normal--26-*-*-*-*-*-*-*");
  ASSERT_TRUE(big);
  EXPECT_GT(big->ascent + big->descent, sans->ascent + sans->descent);
  // The name parses, but a height of 99999 makes the load itself fail, so callers must check for
  // null.
  EXPECT_EQ(XLoadQueryFont(dpy, "-a-b-c-d-e-f-99999"), nullptr) << "beyond any screen";
}

TEST_F(FontsTest, WidthsMeasureUtf8Characters) {
  XFontStruct* mono = load("fixed");
  XFontStruct* sans = load("helvetica");
  ASSERT_TRUE(mono && sans);
  const int advance = mono->max_bounds.width;
  // The two bytes C3 A9 are one character. The l after them is no hex digit, so it ends the \xA9
  // escape; a letter from a to f there would be read into it.
  EXPECT_EQ(XTextWidth(mono, "h\xC3\xA9llo", 6), 5 * advance) << "five characters in 6 bytes";
  EXPECT_EQ(XTextWidth(mono, "ab\0cd", 5), 2 * advance) << "stops at a zero byte";
  EXPECT_LT(XTextWidth(sans, "ii", 2), XTextWidth(sans, "iiii", 4));
  EXPECT_LT(XTextWidth(sans, "iiii", 4), XTextWidth(sans, "MMMM", 4));
  EXPECT_EQ(XTextWidth(sans, "abc", 0), 0);
  EXPECT_EQ(XTextWidth(sans, nullptr, 3), 0);
  EXPECT_EQ(XTextWidth(nullptr, "abc", 3), 0);

  // A copy of a struct whose font was freed falls back to the widest character per byte.
  XFontStruct copy = *sans;
  EXPECT_EQ(XFreeFont(dpy, sans), 1);
  EXPECT_EQ(XTextWidth(&copy, "abc", 3), 3 * copy.max_bounds.width);
  // The string has nowhere near INT_MAX bytes, so here the width must come from the count alone,
  // and the product is capped rather than wrapped.
  EXPECT_EQ(XTextWidth(&copy, "abc", INT_MAX), INT_MAX) << "kept within an int";
  EXPECT_EQ(XFreeFont(dpy, nullptr), 0);
}

// Gives each drawing test a red GC with the "fixed" font selected. Canvases passed to ink() must
// be kWidth by kHeight, because it reads exactly that many pixels.
class TextDrawTest : public FontsTest {
 protected:
  static constexpr int kWidth = 80, kHeight = 30;
  static constexpr std::uint32_t kRed = 0xFF0000;

  void SetUp() override {
    // The base has to run first, since loading the font needs its display.
    FontsTest::SetUp();
    font = load("fixed");
    // load() only records a failure and goes on; this fatal check keeps the test body from running
    // with a null font.
    ASSERT_NE(font, nullptr);
    gc = make_gc(kRed);
    XSetFont(dpy, gc, font->fid);
  }

  // The bounding box of the pixels that differ from the background.
  platform::Rect ink(Pixmap p, std::uint32_t background = kWhite) {
    // The box starts inside out, so the first ink pixel sets all four sides: a lone pixel at (5,
    // 7) gives {5, 7, 6, 8}, with right and bottom exclusive. With no ink it stays inside out and
    // counts as empty.
    platform::Rect box{kWidth, kHeight, 0, 0};
    std::vector<std::uint32_t> w = words(p, kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (w[std::size_t(y) * kWidth + x] != background) {
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          box.right = std::max(box.right, x + 1);
          box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
  }

  XFontStruct* font = nullptr;
  GC gc = nullptr;
};

TEST_F(TextDrawTest, InkLiesInTheTextBoxInTheTextColour) {
  Pixmap p = canvas(kWidth, kHeight);
  const char* text = "Hg|";
  // Two rows are left free above the text box, so ink that rises above the ascent would land on
  // the canvas and be caught.
  const int x = 4, baseline = font->ascent + 2;
  EXPECT_EQ(XDrawString(dpy, p, gc, x, baseline, text, 3), 1);
  platform::Rect box = ink(p);
  ASSERT_FALSE(box.empty());
  // One column of slack on each side allows for glyph edges that spill slightly over their
  // advance; the vertical limits have none.
  EXPECT_GE(box.left, x - 1);
  EXPECT_LE(box.right, x + XTextWidth(font, text, 3) + 1);
  EXPECT_GE(box.top, baseline - font->ascent);
  EXPECT_LE(box.bottom, baseline + font->descent);
  EXPECT_GT(box.bottom, baseline) << "the descender of g reaches below the baseline";
  // Blends of red over white keep full red and equal green and blue.
  for (std::uint32_t w : words(p, kWidth, kHeight)) {
    if (w == kWhite) continue;
    EXPECT_EQ(w >> 16, 0xFFu);
    EXPECT_EQ((w >> 8) & 0xFF, w & 0xFF);
  }
}

TEST_F(TextDrawTest, TextSitsOnItsBaseline) {
  Pixmap at_top = canvas(kWidth, kHeight), lower = canvas(kWidth, kHeight);
  // A baseline at the ascent puts the top of the text box on row 0. Moving it by 3 must move the
  // ink by exactly 3 rows and leave its columns alone.
  XDrawString(dpy, at_top, gc, 0, font->ascent, "Hello", 5);
  XDrawString(dpy, lower, gc, 0, font->ascent + 3, "Hello", 5);
  platform::Rect a = ink(at_top), b = ink(lower);
  EXPECT_EQ(b.top, a.top + 3);
  EXPECT_EQ(b.bottom, a.bottom + 3);
  EXPECT_EQ(a.left, b.left);
  EXPECT_LT(a.top, font->ascent / 2) << "capitals reach up near the top";
}

TEST_F(TextDrawTest, ImageStringPaintsNoBackground) {
  constexpr std::uint32_t kBlue = 0x0000FF;
  Pixmap plain = canvas(kWidth, kHeight, kBlue), image = canvas(kWidth, kHeight, kBlue);
  // Green differs from both the blue canvas and the red text, so any background fill would make
  // the two canvases differ.
  XSetBackground(dpy, gc, 0x00FF00);
  XDrawString(dpy, plain, gc, 2, 20, "i  i", 4);
  EXPECT_EQ(XDrawImageString(dpy, image, gc, 2, 20, "i  i", 4), 1);
  EXPECT_EQ(words(image, kWidth, kHeight), words(plain, kWidth, kHeight));
  // The x is the middle of the second character cell, which is a space: with an advance of 8 it is
  // 2 + 12 = 14, in the cell from 10 to 17. Row 15 lies above the baseline at 20, where a
  // background box would have been painted.
  EXPECT_EQ(pixel(image, 2 + font->max_bounds.width * 3 / 2, 15), kBlue) << "between the glyphs";
}

TEST_F(TextDrawTest, AGcWithoutAFontDrawsWithTheStockFont) {
  Pixmap p = canvas(kWidth, kHeight);
  // A null GC is accepted and draws in black with the stock font.
  EXPECT_EQ(XDrawString(dpy, p, nullptr, 4, 20, "Hello", 5), 1);
  platform::Rect box = ink(p);
  ASSERT_FALSE(box.empty());
  EXPECT_GE(box.left, 3);
  // Bottom is exclusive, so 20 means that the last inked row is 19, just above the baseline.
  EXPECT_LE(box.bottom, 20) << "no descenders in Hello";
  for (std::uint32_t w : words(p, kWidth, kHeight))
    EXPECT_TRUE(w >> 16 == (w & 0xFF) && w >> 16 == ((w >> 8) & 0xFF)) << "black ink blends grey";
}

TEST_F(TextDrawTest, ClipAndBadArguments) {
  Pixmap p = canvas(kWidth, kHeight);
  // The clip ends at column 40, and twenty capitals starting at column 0 run well past it.
  XRectangle left_half{0, 0, kWidth / 2, kHeight};
  XSetClipRectangles(dpy, gc, 0, 0, &left_half, 1, Unsorted);
  XDrawString(dpy, p, gc, 0, 20, "MMMMMMMMMMMMMMMMMMMM", 20);
  platform::Rect box = ink(p);
  EXPECT_FALSE(box.empty());
  EXPECT_LE(box.right, kWidth / 2);
  // Null text, a zero drawable and a negative length are each refused with 0, while text that
  // merely falls outside the drawable, as below, still returns 1.
  EXPECT_EQ(XDrawString(dpy, p, gc, 0, 20, nullptr, 3), 0);
  EXPECT_EQ(XDrawString(dpy, 0, gc, 0, 20, "a", 1), 0);
  EXPECT_EQ(XDrawString(dpy, p, gc, 0, 20, "a", -1), 0);

  // Starts near the int limits run off the drawable without overflowing on the way.
  Pixmap far = canvas(kWidth, kHeight);
  // The first entry spells out std::pair to give the list its element type; bare braces alone
  // could not be deduced. From INT_MAX - 3, the five advances of "Hello" would pass the int limit
  // if added as plain ints.
  for (auto [x, y] : {std::pair{INT_MAX - 3, 20}, {INT_MIN, 20}, {0, INT_MIN}, {0, INT_MAX}})
    EXPECT_EQ(XDrawString(dpy, far, gc, x, y, "Hello", 5), 1);
  EXPECT_TRUE(ink(far).empty());
}

}  // namespace
