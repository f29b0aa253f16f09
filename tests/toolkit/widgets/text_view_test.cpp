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
  // A focused view over the whole canvas without a scroll bar: padding 6, 16-pixel rows
  // without a font, so three rows are visible, each 144 pixels (18 bytes) wide.
  GtkTextView make(const std::string& text) {
    GtkTextView v;
    place(v, 0, 0, kWidth, kHeight);
    v.text = text;
    v.has_focus = true;
    v.scrollbar_width = 0;
    return v;
  }
  static std::vector<std::pair<int, int>> pairs(const reference::Rows& rows) {
    std::vector<std::pair<int, int>> out;
    for (const xf::TextRow& row : rows) out.emplace_back(row.start, row.length);
    return out;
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

// The cursor keeps its place on the screen and its x, so the key after a page goes on from the
// page shown; where the rows cannot move further it goes to the first or the last row.
TEST_F(TextViewTest, PageKeysMoveTheCursorWithThePage) {
  // Ten rows "r0 ab" .. "r9 ab" of 5 bytes, three in view; the cursor at column 3 of row 1.
  std::string text;
  for (int i = 0; i < 10; ++i) text += "r" + std::to_string(i) + " ab\n";
  text.pop_back();
  struct Step {
    KeySym key;
    int top_row, cursor_row;
  } steps[] = {{XK_Page_Down, 3, 4}, {XK_Page_Down, 6, 7}, {XK_Page_Down, 7, 8},
               {XK_Page_Down, 7, 9}, {XK_Up, 7, 8},        {XK_Page_Up, 4, 5},
               {XK_Page_Up, 1, 2},   {XK_Page_Up, 0, 1},   {XK_Page_Up, 0, 0}};
  for (bool editable : {true, false}) {
    GtkTextView v = make(text);
    v.editable = editable;
    v.cursor = 6 + 3;
    for (const Step& step : steps) {
      EXPECT_TRUE(v.on_key(step.key, nullptr));
      EXPECT_EQ(v.top_row, step.top_row);
      EXPECT_EQ(v.cursor, step.cursor_row * 6 + 3) << "row " << step.cursor_row;
    }
  }
  GtkTextView short_text = make("one row");
  short_text.cursor = 4;
  EXPECT_TRUE(short_text.on_key(XK_Page_Down, nullptr));
  EXPECT_EQ(short_text.top_row, 0);
  EXPECT_EQ(short_text.cursor, 4);
}

// Paging onto a wrapped line's later row puts the cursor after its first character, not at its
// start, which is also the end of the row before (where it would show, out of the page).
TEST_F(TextViewTest, PagingOntoAWrappedRowKeepsTheCursorOnIt) {
  GtkTextView v = make("0\n1\n2\n" + std::string(40, 'w'));  // rows 3 to 5 are one line
  v.cursor = 0;
  v.on_key(XK_Page_Down, nullptr);
  EXPECT_EQ(v.top_row, 3);
  EXPECT_EQ(v.cursor, 6);  // row 3 starts the line: its start is fine
  v.top_row = 0;
  v.cursor = 2;  // row 1, column 0; Page Down takes it to row 4, a later row of the long line
  v.on_key(XK_Page_Down, nullptr);
  EXPECT_EQ(v.top_row, 3);
  EXPECT_EQ(v.cursor, 6 + 18 + 1);
}

TEST_F(TextViewTest, CtrlHomeAndCtrlEndGoToTheStartAndTheEnd) {
  GtkTextView v = make("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
  v.cursor = 8;
  EXPECT_TRUE(v.on_key(XK_End, nullptr, ControlMask));
  EXPECT_EQ(v.cursor, 19);
  EXPECT_EQ(v.top_row, 7);
  EXPECT_TRUE(v.on_key(XK_Home, nullptr, ControlMask | ShiftMask));
  EXPECT_EQ(v.cursor, 0);
  EXPECT_EQ(v.top_row, 0);
  EXPECT_EQ(v.selected_text(), v.text);
  EXPECT_TRUE(v.on_key(XK_End, nullptr, ControlMask));
  EXPECT_EQ(v.selected_text(), "");
}

// A read-only view's cursor follows what is shown: after the wheel scrolled it away, a key goes
// on from the view's edge. An editable view keeps its cursor and scrolls back to it.
TEST_F(TextViewTest, KeysAfterTheWheelGoOnFromTheViewWhenReadOnly) {
  struct Case {
    const char* name;
    bool editable;
    int cursor, wheel;  // notches down (positive) or up
    KeySym key;
    unsigned state;
    int cursor_after, top_after;
  } cases[] = {
      {"Down from the first row shown", false, 2, 2, XK_Down, 0, 14, 6},
      {"End of the first row shown", false, 2, 2, XK_End, 0, 13, 6},
      {"Up from the last row shown", false, 18, -2, XK_Up, 0, 4, 1},
      {"editable: back to the cursor", true, 2, 2, XK_Down, 0, 4, 2},
      {"Shift extends from the cursor itself", false, 2, 2, XK_Down, ShiftMask, 4, 2},
      {"a cursor in view does not move first", false, 2, 0, XK_Down, 0, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkTextView v = make("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
    v.editable = c.editable;
    v.cursor = c.cursor;
    if (c.wheel < 0) v.top_row = 7;
    for (int i = 0; i < std::abs(c.wheel); ++i)
      EXPECT_TRUE(v.on_button_press(20, 20, c.wheel > 0 ? 5 : 4));
    EXPECT_EQ(v.cursor, c.cursor) << "the wheel does not move the cursor";
    EXPECT_TRUE(v.on_key(c.key, nullptr, c.state));
    EXPECT_EQ(v.cursor, c.cursor_after);
    EXPECT_EQ(v.top_row, c.top_after);
  }
}

TEST_F(TextViewTest, TheWheelScrollsThreeRowsANotchWithinTheRows) {
  GtkTextView v = make("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");  // top_row 0 to 7
  v.has_focus = false;
  for (int expected : {3, 6, 7, 7}) {
    EXPECT_TRUE(v.on_button_press(20, 20, 5));
    EXPECT_EQ(v.top_row, expected);
  }
  for (int expected : {4, 1, 0}) {
    EXPECT_TRUE(v.on_button_press(20, 20, 4));
    EXPECT_EQ(v.top_row, expected);
  }
  EXPECT_FALSE(v.has_focus) << "the wheel does not take the focus";
  for (int button : {6, 7}) {
    EXPECT_FALSE(v.on_button_press(20, 20, button));
    EXPECT_EQ(v.top_row, 0);
  }
  EXPECT_FALSE(v.on_button_press(kWidth + 5, 20, 5)) << "outside the view";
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
  v.editable = false;  // an editable view pastes PRIMARY on button 2
  EXPECT_FALSE(v.on_button_press(20, 20, 2));
  EXPECT_FALSE(v.on_button_press(20, 20, 3));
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
  EXPECT_EQ(rows_of(v), pairs(reference::view_rows(v)));
  v.wrap = false;
  EXPECT_EQ(rows_of(v), (std::vector<std::pair<int, int>>{{0, 20}}));
  v.wrap = true;
  use_font();
  EXPECT_EQ(rows_of(v), pairs(reference::view_rows(v)));
  v.padding = 20;
  EXPECT_EQ(rows_of(v), pairs(reference::view_rows(v)));
  v.scrollbar_width = 30;
  EXPECT_EQ(rows_of(v), pairs(reference::view_rows(v)));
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

// Scrolling used to leave the cursor's row above the view and draw its line there.
TEST_F(TextViewTest, TheCursorIsDrawnOnlyWhileItsRowIsInView) {
  GtkTextView v = make("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
  v.cursor = 2;
  v.draw();
  EXPECT_EQ(box_of(target, kCursor), (Box{5, 23, 7, 36}));  // row 1, 2 pixels wide after the ring
  v.on_button_press(20, 20, 5);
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

constexpr std::uint32_t kSelection = 0x00B4CDF5;  // 180, 205, 245

// 160 x 60 with a 12-pixel bar: the trough is x 145 to 157, y 6 to 54 (48 pixels), 3 rows shown.
TEST_F(TextViewTest, TheThumbShowsThePartInViewAndWhereItIs) {
  struct Case {
    const char* name;
    int rows, top_row;
    int thumb_y0, thumb_y1;
    int min_thumb_length = 24;
  } cases[] = {
      {"all rows in view fill the trough", 2, 0, 6, 54},
      {"3 of 4 rows: three quarters, at the top", 4, 0, 6, 42},
      {"3 of 4 rows, at the bottom", 4, 1, 18, 54},
      {"3 of 12 rows: the minimum length", 12, 0, 6, 30},
      {"the last page", 12, 9, 30, 54},
      {"row 4 of 9: the nearest pixel", 12, 4, 17, 41},
      {"a minimum longer than the trough", 12, 4, 6, 54, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text(std::size_t(c.rows - 1), '\n');
    GtkTextView v = make(text);
    v.scrollbar_width = 12;
    v.min_thumb_length = c.min_thumb_length;
    v.top_row = c.top_row;
    const GtkTextView::ScrollBar bar = v.scroll_bar();
    EXPECT_TRUE(bar.shown);
    EXPECT_EQ(bar.x0, 145);
    EXPECT_EQ(bar.x1, 157);
    EXPECT_EQ(bar.y0, 6);
    EXPECT_EQ(bar.y1, 54);
    EXPECT_EQ(bar.thumb_y0, c.thumb_y0);
    EXPECT_EQ(bar.thumb_y1, c.thumb_y1);
  }
  // The text gives the bar its width: 16 bytes a row instead of 18.
  GtkTextView v = make(std::string(18, 'a'));
  EXPECT_EQ(rows_of(v), (std::vector<std::pair<int, int>>{{0, 18}}));
  v.scrollbar_width = 12;
  EXPECT_EQ(rows_of(v), (std::vector<std::pair<int, int>>{{0, 16}, {16, 2}}));
  v.scrollbar_width = 0;
  EXPECT_FALSE(v.scroll_bar().shown);
}

TEST_F(TextViewTest, TheThumbDragsAndTheTroughPages) {
  GtkTextView v = make("0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11");  // top_row 0 to 9
  v.scrollbar_width = 12;
  v.cursor = 2;
  ASSERT_TRUE(v.on_button_press(150, 10, 1));  // 4 pixels into the thumb at 6 to 30
  EXPECT_TRUE(v.dragging);
  struct Step {
    int y, top_row;
  } steps[] = {{22, 5}, {10, 0}, {18, 3}, {200, 9}, {-50, 0}, {34, 9}};
  for (const Step& step : steps) {
    EXPECT_TRUE(v.on_motion(150, step.y));
    EXPECT_EQ(v.top_row, step.top_row) << "at " << step.y;
  }
  EXPECT_TRUE(v.on_button_release(150, 34, 1));
  EXPECT_FALSE(v.dragging);
  EXPECT_EQ(v.cursor, 2) << "the bar scrolls without moving the cursor";
  EXPECT_EQ(v.selected_text(), "");
  ASSERT_TRUE(v.on_button_press(150, 10, 1));  // above the thumb, now at 30 to 54
  EXPECT_EQ(v.top_row, 6);
  EXPECT_FALSE(v.dragging);
  ASSERT_TRUE(v.on_button_press(150, 52, 1));  // below it
  EXPECT_EQ(v.top_row, 9);
  EXPECT_FALSE(v.on_button_release(150, 52, 1)) << "no drag to end";
}

TEST_F(TextViewTest, ADragSelectsAndScrollsWhenItLeavesTheRowsShown) {
  std::string text;  // ten lines "l0ab" to "l9ab", one row each, 5 bytes apart
  for (int i = 0; i < 10; ++i) text += "l" + std::to_string(i) + "ab\n";
  GtkTextView v = make(text);
  v.editable = false;
  ASSERT_TRUE(v.on_button_press(6 + 9, 8, 1));
  struct Step {
    int x, y;
    int cursor, top_row;
    const char* selected;
  } steps[] = {
      {6 + 16, 24, 7, 0, "0ab\nl1"},
      {6 + 16, 70, 22, 2, "0ab\nl1ab\nl2ab\nl3ab\nl4"},  // row 4, below the view
      {6, -20, 0, 0, "l"},                               // two rows above row 2
  };
  for (const Step& step : steps) {
    EXPECT_TRUE(v.on_motion(step.x, step.y));
    EXPECT_EQ(v.cursor, step.cursor);
    EXPECT_EQ(v.top_row, step.top_row);
    EXPECT_EQ(v.selected_text(), step.selected);
  }
  EXPECT_TRUE(v.on_button_release(6, -20, 1));
  EXPECT_FALSE(v.dragging);
  // Shift with a press extends from the anchor.
  EXPECT_TRUE(v.on_button_press(6 + 24, 24, 1, ShiftMask));
  EXPECT_EQ(v.selected_text(), "0ab\nl1a");
}

TEST_F(TextViewTest, ShiftExtendsCtrlASelectsAllAndPlainMovesCollapse) {
  const std::string text = "abc\ndef\n0\n1\n2\n3";
  struct Case {
    const char* name;
    int cursor, anchor;
    KeySym key;
    unsigned state;
    int cursor_after, anchor_after;
    int top_after = 0;
  } cases[] = {
      {"Shift+Right starts a selection", 1, -1, XK_Right, ShiftMask, 2, 1},
      {"Shift+Down keeps the anchor", 2, 1, XK_Down, ShiftMask, 6, 1},
      {"Shift+End", 1, -1, XK_End, ShiftMask, 3, 1},
      {"Left collapses to the left end", 6, 1, XK_Left, 0, 1, -1},
      {"Right collapses to the right end", 1, 6, XK_Right, 0, 6, -1},
      {"Down moves from the cursor and collapses", 1, 2, XK_Down, 0, 5, -1},
      {"Ctrl+A selects all and does not scroll", 1, -1, 'a', ControlMask, 15, 0, 0},
      {"Shift+Page Down selects a page", 0, -1, XK_Page_Down, ShiftMask, 10, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkTextView v = make(text);
    v.editable = false;
    v.cursor = c.cursor;
    v.anchor = c.anchor;
    EXPECT_TRUE(v.on_key(c.key, nullptr, c.state));
    EXPECT_EQ(v.cursor, c.cursor_after);
    EXPECT_EQ(v.anchor, c.anchor_after);
    EXPECT_EQ(v.top_row, c.top_after);
  }
}

TEST_F(TextViewTest, TheSelectionIsDrawnBehindTheTextWithItsNewlines) {
  GtkTextView v = make("abc\ndef");
  v.cursor = 5;  // from "b" to "d": row 0 from x 14, with its newline a blank wide, to 38
  v.anchor = 1;
  v.draw();
  const auto selected = [&](int x, int y) { return pixel(target, x, y) == kSelection; };
  EXPECT_FALSE(selected(13, 10));
  EXPECT_TRUE(selected(14, 6));
  EXPECT_TRUE(selected(37, 21));
  EXPECT_FALSE(selected(38, 10));
  EXPECT_TRUE(selected(6, 30));  // row 1: "d"
  EXPECT_FALSE(selected(14, 30));
  EXPECT_EQ(box_of(target, kSelection), (Box{6, 6, 38, 38}));
}

// Under every theme's rounded look the selection stands out from the view's card on its first
// row, where the card's gradient is lighter than the panel colour the theme gives.
TEST_F(TextViewTest, TheSelectionStandsOutFromTheCardUnderEveryTheme) {
  apply_design();
  for (const OvTheme& theme : kOvThemes) {
    SCOPED_TRACE(theme.name);
    ov_theme_active_ref() = &theme;
    target = canvas(kWidth, kHeight);
    GtkTextView v = make("a          b");
    v.anchor = 1;  // the blanks
    v.cursor = 11;
    v.draw();
    const int y = v.pad_px() + 2;
    const std::uint32_t band = pixel(target, v.pad_px() + 8 * 5, y);
    const std::uint32_t card = pixel(target, v.pad_px() + 8 * 14, y);
    int difference = 0;
    for (int shift : {0, 8, 16})
      difference += std::abs(int((band >> shift) & 0xFF) - int((card >> shift) & 0xFF));
    EXPECT_GE(difference, 30) << std::hex << band << " on " << card;
  }
}

// "é" is two bytes, "文" three.
TEST_F(TextViewTest, TheCursorStepsByCharacterAndKeepsItsColumnInCharacters) {
  const std::string text =
      "a\xC3\xA9"
      "b\n\xE6\x96\x87xyz";  // lines at 0 and 5
  struct Case {
    const char* name;
    int cursor;
    KeySym key;
    int after;
    const char* text_after = nullptr;  // the edit's result
  } cases[] = {
      {"Right over a two-byte character", 1, XK_Right, 3},
      {"Left over it", 3, XK_Left, 1},
      {"Down keeps two characters", 3, XK_Down, 9},
      {"Up keeps two characters", 9, XK_Up, 3},
      {"End of a line ending in text", 5, XK_End, 11},
      {"BackSpace deletes a whole character", 3, XK_BackSpace, 1, "ab\n\xE6\x96\x87xyz"},
      {"Delete too", 5, XK_Delete, 5,
       "a\xC3\xA9"
       "b\nxyz"},
      {"typing a character", 0, 0xE9, 2,
       "\xC3\xA9"
       "a\xC3\xA9"
       "b\n\xE6\x96\x87xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkTextView v = make(text);
    v.cursor = c.cursor;
    EXPECT_TRUE(v.on_key(c.key, c.key == 0xE9 ? "\xC3\xA9" : nullptr));
    EXPECT_EQ(v.cursor, c.after);
    EXPECT_EQ(v.text, c.text_after ? c.text_after : text);
  }
}

TEST_F(TextViewTest, TypingReplacesTheSelectionAndDeletingRemovesIt) {
  for (KeySym key : {KeySym('x'), XK_BackSpace, XK_Delete, XK_Return}) {
    GtkTextView v = make("abcdef");
    v.cursor = 4;
    v.anchor = 1;
    int changes = 0;
    v.on_change = [&] { ++changes; };
    EXPECT_TRUE(v.on_key(key, key == 'x' ? "x" : nullptr));
    const std::string kept = key == 'x' ? "axef" : key == XK_Return ? "a\nef" : "aef";
    EXPECT_EQ(v.text, kept) << std::hex << key;
    EXPECT_EQ(v.selected_text(), "");
    EXPECT_EQ(changes, 1);
  }
}

// A wrapped path's later rows start under the path: the cursor and a click there are 64 pixels
// (the width of "   DROP ") right of the padding.
TEST_F(TextViewTest, AWrappedLineContinuesUnderTheEndOfItsHead) {
  GtkTextView v = make("   DROP " + std::string(30, 'a'));  // rows of 18, then 10 bytes
  v.hanging_heads = {"KEEP (newest): ", "DROP "};
  EXPECT_EQ(rows_of(v), (std::vector<std::pair<int, int>>{{0, 18}, {18, 10}, {28, 10}}));
  v.cursor = 20;
  v.draw();
  EXPECT_EQ(box_of(target, kCursor), (Box{85, 23, 87, 36}));
  EXPECT_TRUE(v.on_button_press(6 + 64 + 9, 30, 1));
  EXPECT_EQ(v.cursor, 19);
  v.alignment = 1;  // the heads apply to left-aligned rows only
  EXPECT_EQ(rows_of(v), (std::vector<std::pair<int, int>>{{0, 8}, {8, 18}, {26, 12}}));
}

// Random texts and states (selections, heads, with and without the scroll bar), fontless and in
// the window's font: rows, clicks and every pixel equal the plain algorithms'.
TEST_F(TextViewTest, RowsClicksAndPixelsEqualThePlainAlgorithms) {
  static const char* const kPieces[] = {"a",        "word",         "Wide", "averyveryverylongword",
                                        " ",        "  ",           "\n",   "\t",
                                        "\xC3\xA9", "\xE2\x82\xAC", "\xC3", "il",
                                        "\n  DROP "};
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
    const std::vector<int> chars = reference::char_boundaries(text);
    v.cursor = chars[rng() % chars.size()];
    v.anchor = rng() % 3 == 0 ? -1 : chars[rng() % chars.size()];
    v.has_focus = rng() % 4 != 0;
    v.scrollbar_width = rng() % 2 == 0 ? 12 : 0;
    if (rng() % 2 == 0) v.hanging_heads = {"DROP "};
    const reference::Rows rows = reference::view_rows(v);
    ASSERT_EQ(rows_of(v), pairs(rows));
    v.top_row = int(rng() % rows.size());

    GtkTextView expected = v;
    expected.window = reference();
    XFillRectangle(dpy, target, make_gc(kWhite), 0, 0, kWidth, kHeight);
    v.draw();
    reference::draw_view(expected);
    ASSERT_EQ(picture(target), picture(expected.window));

    // Clicks on the text; the scroll bar takes its own.
    const int text_right = v.scrollbar_width > 0 ? v.scroll_bar().x0 - 1 : v.x1;
    const int x = v.x0 + int(rng() % (text_right - v.x0 + 1)), y = int(rng() % kHeight);
    const int clicked = reference::view_click(v, x, y);
    ASSERT_TRUE(v.on_button_press(x, y, 1));
    ASSERT_EQ(v.cursor, clicked) << x << ", " << y;
  }
}

}  // namespace
