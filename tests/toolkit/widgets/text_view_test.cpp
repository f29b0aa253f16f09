// The text view: rows as the widget builds and keeps them, cursor movement by byte, line and
// logical line, page scrolling, read-only and editing keys with their limits, clicks, drawing,
// the faults mended against the plain description, and agreement with the plain algorithms.
#include "toolkit/widgets/text_view.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/kit/widget_fixture.h"
#include "tests/kit/widget_reference.h"
#include "toolkit/cache.h"

namespace {

constexpr std::uint32_t kCursor = 0x00141414;  // 20, 20, 20

class TextViewTest : public WidgetTest {
 protected:
  // A focused view over the whole canvas: padding 6, 16-pixel rows without a font, so three
  // rows are visible, each 144 pixels (18 bytes) wide.
  GtkTextView make(const std::string& text) {
    GtkTextView v;
    place(v, 0, 0, kWidth, kHeight);
    v.text = text;
    v.has_focus = true;
    return v;
  }
  std::vector<std::pair<int, int>> rows_of(GtkTextView& v) {
    std::vector<std::pair<int, int>> rows{{-1, -1}};
    v.build_lines(rows);
    return rows;
  }
};

TEST_F(TextViewTest, RowsOfWrappedUnwrappedAndEmptyTexts) {
  struct Case {
    const char* name;
    const char* text;
    bool wrap;
    int x1;
    std::vector<std::pair<int, int>> rows;
  } cases[] = {
      {"empty", "", true, kWidth, {{0, 0}}},
      {"a final newline adds an empty row", "ab\n", true, kWidth, {{0, 2}, {3, 0}}},
      {"wrapped after the last blank that fits",
       "aaaa bbbb cccc dddd eeee",
       true,
       kWidth,
       {{0, 15}, {15, 9}}},
      {"unwrapped", "aaaa bbbb cccc dddd eeee\nf", false, kWidth, {{0, 24}, {25, 1}}},
      {"26 pixels leave 10 to use: no wrapping", "aaaa bbbb", true, 26, {{0, 9}}},
      {"27 pixels leave 11: a byte a row", "abc", true, 27, {{0, 1}, {1, 1}, {2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkTextView v = make(c.text);
    v.wrap = c.wrap;
    v.x1 = c.x1;
    EXPECT_EQ(rows_of(v), c.rows);
  }
}

// Under the rounded design the padding is at least the design's 14 pixels: 128 pixels (16 bytes)
// a row and two rows in view.
TEST_F(TextViewTest, TheRoundedDesignWidensThePadding) {
  apply_design();
  GtkTextView v = make("aaaa bbbb cccc dddd eeee\n1\n2\n3");
  EXPECT_EQ(v.pad_px(), 14);
  EXPECT_EQ(v.visible_rows(), 2);
  EXPECT_EQ(rows_of(v),
            (std::vector<std::pair<int, int>>{{0, 15}, {15, 9}, {25, 1}, {27, 1}, {29, 1}}));
  v.padding = 20;
  EXPECT_EQ(v.pad_px(), 20);
}

// In the window's font: rows follow its advance, row height and ascent, and the cursor stands at
// the measured width of the bytes before it.
TEST_F(TextViewTest, RowsAndTheCursorInTheWindowFont) {
  XFontStruct* font = use_font();
  const int advance = XTextWidth(font, "M", 1);
  const int row_height = font->ascent + font->descent + 4;
  GtkTextView v = make("aaaa bbbb cccc");
  v.x1 = 9 * advance + 2 * 6 + 4;  // nine bytes fit
  v.y1 = 2 * 6 + 2 * row_height;
  EXPECT_EQ(v.visible_rows(), 2);
  EXPECT_EQ(rows_of(v), (std::vector<std::pair<int, int>>{{0, 5}, {5, 9}}));
  v.cursor = 7;  // in the second row, two bytes in
  v.draw();
  const int x = 6 + XTextWidth(font, "bb", 2), y = 6 + row_height;
  EXPECT_EQ(box_of(target, kCursor), (Box{x - 1, y + 1, x + 1, y + row_height - 2}));
}

TEST_F(TextViewTest, CursorKeysMoveByByteLineEndAndLogicalLine) {
  const std::string text = "hello\nhi\nworld!";  // lines at 0..5, 6..8, 9..15
  struct Case {
    const char* name;
    int cursor;
    KeySym key;
    int after;
  } cases[] = {
      {"Up to a shorter line stops at its end", 12, XK_Up, 8},
      {"Up keeps the column", 7, XK_Up, 1},
      {"Up on the first line", 4, XK_Up, 4},
      {"Up at 0", 0, XK_Up, 0},
      {"Down to a shorter line stops at its end", 4, XK_Down, 8},
      {"Down keeps the column", 7, XK_Down, 10},
      {"Down on the last line", 12, XK_Down, 12},
      {"Down from a line end", 5, XK_Down, 8},
      {"Home goes after the newline before", 12, XK_Home, 9},
      {"Home at a line start stays", 9, XK_Home, 9},
      {"Home on the first line", 3, XK_Home, 0},
      {"End stops before the newline", 6, XK_End, 8},
      {"End on a newline stays", 5, XK_End, 5},
      {"End on the last line", 10, XK_End, 15},
      {"Left at 0", 0, XK_Left, 0},
      {"Left over a newline", 6, XK_Left, 5},
      {"Right at the end", 15, XK_Right, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkTextView v = make(text);
    v.cursor = c.cursor;
    EXPECT_TRUE(v.on_key(c.key, nullptr));
    EXPECT_EQ(v.cursor, c.after);
  }
}

TEST_F(TextViewTest, PageKeysScrollWithinTheRowsWithoutMovingTheCursor) {
  GtkTextView v = make("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");  // ten rows, three in view
  v.cursor = 2;
  for (int expected : {3, 6, 7, 7}) {
    EXPECT_TRUE(v.on_key(XK_Page_Down, nullptr));
    EXPECT_EQ(v.top_row, expected);
  }
  for (int expected : {4, 1, 0, 0}) {
    EXPECT_TRUE(v.on_key(XK_Page_Up, nullptr));
    EXPECT_EQ(v.top_row, expected);
  }
  EXPECT_EQ(v.cursor, 2);
  GtkTextView short_text = make("one row");
  EXPECT_TRUE(short_text.on_key(XK_Page_Down, nullptr));
  EXPECT_EQ(short_text.top_row, 0);
}

TEST_F(TextViewTest, MovingTheCursorScrollsItIntoView) {
  GtkTextView v = make("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
  for (int i = 0; i < 4; ++i) v.on_key(XK_Down, nullptr);
  EXPECT_EQ(v.top_row, 2);  // cursor row 4 is the last of three
  v.top_row = 7;
  v.on_key(XK_Up, nullptr);
  EXPECT_EQ(v.top_row, 3);
}

TEST_F(TextViewTest, AReadOnlyViewTakesMovementButNotEditing) {
  struct Case {
    KeySym key;
    const char* typed;
    bool consumed;
  } cases[] = {
      {XK_Left, nullptr, true},    {XK_Right, nullptr, true},     {XK_Up, nullptr, true},
      {XK_Down, nullptr, true},    {XK_Home, nullptr, true},      {XK_End, nullptr, true},
      {XK_Page_Up, nullptr, true}, {XK_Page_Down, nullptr, true}, {'a', "a", false},
      {XK_Return, "\r", false},    {XK_Tab, "\t", false},         {XK_BackSpace, nullptr, false},
      {XK_Delete, nullptr, false}};
  for (const Case& c : cases) {
    GtkTextView v = make("ab\ncd");
    v.editable = false;
    v.cursor = 1;
    EXPECT_EQ(v.on_key(c.key, c.typed), c.consumed) << std::hex << c.key;
    EXPECT_EQ(v.text, "ab\ncd");
  }
  GtkTextView unfocused = make("ab");
  unfocused.has_focus = false;
  EXPECT_FALSE(unfocused.on_key(XK_Left, nullptr));
}

TEST_F(TextViewTest, EditingKeysAndTheirLimits) {
  struct Case {
    const char* name;
    const char* text;
    int cursor;
    KeySym key;
    const char* typed;
    bool consumed;
    const char* after;
    int cursor_after;
    int changes;
    int max_length = 0;
    bool accepts = true;  // accepts_return and accepts_tab
  } cases[] = {
      {"Return inserts a newline", "ab", 1, XK_Return, "\r", true, "a\nb", 2, 1},
      {"keypad Enter too", "ab", 1, XK_KP_Enter, "\r", true, "a\nb", 2, 1},
      {"Tab inserts a tab", "ab", 2, XK_Tab, "\t", true, "ab\t", 3, 1},
      {"Return at the limit changes nothing", "ab", 1, XK_Return, "\r", true, "ab", 1, 0, 2},
      {"Tab at the limit changes nothing", "ab", 1, XK_Tab, "\t", true, "ab", 1, 0, 2},
      {"Return not accepted", "ab", 1, XK_Return, "\r", false, "ab", 1, 0, 0, false},
      {"Tab not accepted", "ab", 1, XK_Tab, "\t", false, "ab", 1, 0, 0, false},
      {"typed text keeps its printable bytes", "ab", 1, 'x', "x\ty", true, "axyb", 3, 1},
      {"typed text stops at the limit", "ab", 2, 'x', "xyz", true, "abx", 3, 1, 3},
      {"typed text at the limit still reports an edit", "ab", 2, 'x', "x", true, "ab", 2, 1, 2},
      {"typed text starting with a control byte is not taken", "ab", 1, 'x', "\x1bx", false, "ab",
       1, 0},
      {"BackSpace", "ab\ncd", 3, XK_BackSpace, nullptr, true, "abcd", 2, 1},
      {"BackSpace at 0 changes nothing", "ab", 0, XK_BackSpace, nullptr, true, "ab", 0, 0},
      {"Delete", "ab\ncd", 2, XK_Delete, nullptr, true, "abcd", 2, 1},
      {"Delete at the end changes nothing", "ab", 2, XK_Delete, nullptr, true, "ab", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkTextView v = make(c.text);
    v.cursor = c.cursor;
    v.max_length = c.max_length;
    v.accepts_return = v.accepts_tab = c.accepts;
    int changes = 0;
    v.on_change = [&] { ++changes; };
    EXPECT_EQ(v.on_key(c.key, c.typed), c.consumed);
    EXPECT_EQ(v.text, c.after);
    EXPECT_EQ(v.cursor, c.cursor_after);
    EXPECT_EQ(changes, c.changes);
  }
}

TEST_F(TextViewTest, TypingScrollsTheCursorIntoViewAndDeleteDoesNot) {
  GtkTextView v = make("");
  for (int i = 0; i < 4; ++i) v.on_key(XK_Return, "\r");
  EXPECT_EQ(v.top_row, 2);
  v.cursor = 0;
  v.on_key(XK_Delete, nullptr);
  EXPECT_EQ(v.top_row, 2);
  v.on_key(XK_BackSpace, nullptr);  // nothing to delete at 0: no scrolling either
  EXPECT_EQ(v.top_row, 2);
  v.on_key('a', "a");
  EXPECT_EQ(v.top_row, 0);
}

TEST_F(TextViewTest, ClicksMapToTheNearestByteOfTheirRow) {
  struct Case {
    const char* name;
    int x, y, top_row;
    int cursor;
  } cases[] = {
      {"second row, third byte", 22, 27, 0, 6},
      {"a tie goes to the left boundary", 10, 27, 0, 4},
      {"past the row's end", 150, 27, 0, 9},
      {"above the first row's top truncates to row 0", 7, 2, 0, 0},
      {"below the last row", 20, 58, 1, 12},
      {"scrolled by one row", 6, 10, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkTextView v = make("abc\ndefgh\nij");
    v.has_focus = false;
    v.top_row = c.top_row;
    EXPECT_TRUE(v.on_button_press(c.x, c.y, 1));
    EXPECT_EQ(v.cursor, c.cursor);
    EXPECT_EQ(v.top_row, c.top_row);
    EXPECT_TRUE(v.has_focus);
  }
  GtkTextView v = make("abc");
  EXPECT_FALSE(v.on_button_press(20, 20, 2));
  EXPECT_FALSE(v.on_button_press(kWidth + 1, 20, 1));
}

TEST_F(TextViewTest, SetTextCutsAndGoesBackToTheTop) {
  GtkTextView v = make("0\n1\n2\n3\n4\n5");
  v.cursor = 9;
  v.top_row = 3;
  v.max_length = 4;
  v.set_text("abcdefg");
  EXPECT_EQ(v.text, "abcd");
  EXPECT_EQ(v.cursor, 0);
  EXPECT_EQ(v.top_row, 0);
}

// Rows are kept between uses; a text the window assigns, a new width, the wrap flag or another
// font each make them anew.
TEST_F(TextViewTest, KeptRowsFollowEveryInputTheyWereBuiltFrom) {
  GtkTextView v = make("aaaa bbbb cccc dddd eeee");
  EXPECT_EQ(rows_of(v), (std::vector<std::pair<int, int>>{{0, 15}, {15, 9}}));
  v.text = "aaaaabbbbbccccc dddd";  // same length, assigned directly
  EXPECT_EQ(rows_of(v), (std::vector<std::pair<int, int>>{{0, 16}, {16, 4}}));
  v.x1 = 100;
  EXPECT_EQ(rows_of(v), reference::view_rows(v));
  v.wrap = false;
  EXPECT_EQ(rows_of(v), (std::vector<std::pair<int, int>>{{0, 20}}));
  v.wrap = true;
  use_font();
  EXPECT_EQ(rows_of(v), reference::view_rows(v));
  v.padding = 20;
  EXPECT_EQ(rows_of(v), reference::view_rows(v));
}

// Measuring the rest of a long line for every row through the width cache would pass its byte
// budget within a few rows and empty it; rows built in one pass leave it alone.
TEST_F(TextViewTest, WrappingALongLineLeavesTheWidthCacheAlone) {
  use_font();
  XFontStruct marker{};
  marker.fid = 0x7FFFFF20;  // a font the layer does not know: count x max_bounds.width
  marker.max_bounds.width = 3;
  ASSERT_EQ(xf::text_width_cached(&marker, "kept"), 12);
  marker.max_bounds.width = 5;  // a width measured again from now on would be 20
  std::string line;
  while (line.size() < (2u << 20)) line += "word, another word ";
  GtkTextView v = make(line);
  v.draw();
  v.on_key(XK_Page_Down, nullptr);
  v.draw();
  EXPECT_GT(rows_of(v).size(), 10000u);
  EXPECT_EQ(xf::text_width_cached(&marker, "kept"), 12);
}

// Page Down used to leave the cursor's row above the view and draw its line there.
TEST_F(TextViewTest, TheCursorIsDrawnOnlyWhileItsRowIsInView) {
  GtkTextView v = make("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
  v.cursor = 2;
  v.draw();
  EXPECT_EQ(box_of(target, kCursor), (Box{5, 23, 7, 36}));  // row 1, 2 pixels wide after the ring
  v.on_key(XK_Page_Down, nullptr);
  XFillRectangle(dpy, target, make_gc(kWhite), 0, 0, kWidth, kHeight);
  v.draw();
  EXPECT_EQ(box_of(target, kCursor), Box{});
  v.show_cursor = false;
  v.top_row = 0;
  v.draw();
  EXPECT_EQ(box_of(target, kCursor), Box{});
}

// The window assigns cursor and top_row; values outside the text and the rows count as the
// nearest ones inside.
TEST_F(TextViewTest, OffsetsAndRowsOutOfRangeAreBroughtIn) {
  GtkTextView v = make("ab\ncd");
  v.cursor = 99;
  EXPECT_TRUE(v.on_key(XK_BackSpace, nullptr));
  EXPECT_EQ(v.text, "ab\nc");
  EXPECT_EQ(v.cursor, 4);
  v.cursor = -5;
  EXPECT_TRUE(v.on_key(XK_Delete, nullptr));
  EXPECT_EQ(v.text, "b\nc");
  v.cursor = 50;
  EXPECT_TRUE(v.on_key(XK_Home, nullptr));
  EXPECT_EQ(v.cursor, 2);
  v.top_row = -4;
  v.draw();
  EXPECT_EQ(v.top_row, 0);
  v.top_row = 1000;
  v.ensure_cursor_visible();
  EXPECT_EQ(v.top_row, 1);
  EXPECT_TRUE(v.on_button_press(10, 10, 1));
  EXPECT_EQ(v.cursor, 2);  // row 1 is the first row shown
}

// Without a manager the view works as with an empty one: 8 pixels a byte, 16-pixel rows, no text.
TEST_F(TextViewTest, NoStyleManagerActsAsAnEmptyOne) {
  GtkTextView v = make("aaaa bbbb cccc dddd eeee");
  v.styles = nullptr;
  EXPECT_EQ(rows_of(v), (std::vector<std::pair<int, int>>{{0, 15}, {15, 9}}));
  EXPECT_TRUE(v.on_key(XK_End, nullptr));
  EXPECT_TRUE(v.on_button_press(30, 30, 1));
  EXPECT_EQ(v.cursor, 18);
  v.draw();
  EXPECT_EQ(box_of(target, kCursor).y0, 23);
}

// Random texts and states, fontless and in the window's font: rows, clicks and every pixel
// equal the plain algorithms'.
TEST_F(TextViewTest, RowsClicksAndPixelsEqualThePlainAlgorithms) {
  static const char* const kPieces[] = {"a",        "word",         "Wide", "averyveryverylongword",
                                        " ",        "  ",           "\n",   "\t",
                                        "\xC3\xA9", "\xE2\x82\xAC", "\xC3", "il"};
  std::mt19937 rng(3);
  for (int round = 0; round < 160; ++round) {
    if (round == 80) use_font();
    std::string text;
    for (unsigned i = rng() % 40; i > 0; --i) text += kPieces[rng() % std::size(kPieces)];
    SCOPED_TRACE(testing::PrintToString(text));
    GtkTextView v = make(text);
    v.x0 = int(rng() % 20);
    v.x1 = v.x0 + 20 + int(rng() % (kWidth - 40));
    v.wrap = rng() % 5 != 0;
    v.alignment = int(rng() % 3);
    v.cursor = int(rng() % (text.size() + 1));
    v.has_focus = rng() % 4 != 0;
    const reference::Rows rows = reference::view_rows(v);
    ASSERT_EQ(rows_of(v), rows);
    v.top_row = int(rng() % rows.size());

    GtkTextView expected = v;
    expected.window = reference();
    XFillRectangle(dpy, target, make_gc(kWhite), 0, 0, kWidth, kHeight);
    v.draw();
    reference::draw_view(expected);
    ASSERT_EQ(picture(target), picture(expected.window));

    const int x = v.x0 + int(rng() % (v.x1 - v.x0 + 1)), y = int(rng() % kHeight);
    const int clicked = reference::view_click(v, x, y);
    ASSERT_TRUE(v.on_button_press(x, y, 1));
    ASSERT_EQ(v.cursor, clicked) << x << ", " << y;
  }
}

}  // namespace
