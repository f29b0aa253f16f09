// The entry: click placement and drag selection, editing keys and filters, scrolling, drawing
// (fontless 8 pixels a byte for positions, the window's font where glyphs matter), the faults
// mended against the plain description, and agreement with the plain algorithms on random texts.
#include "toolkit/widgets/entry.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <utility>

#include "tests/kit/widget_fixture.h"
#include "tests/kit/widget_reference.h"
#include "toolkit/design.h"
#include "toolkit/drawing.h"

namespace {

// Band and cursor have colours of their own, so box_of can find the extent of each beside the
// frame and the text.
constexpr std::uint32_t kSelection = 0x00B4CDF5;  // 180, 205, 245
constexpr std::uint32_t kCursor = 0x00141414;     // 20, 20, 20

// Without use_font() the entry counts 8 pixels a byte, so positions can be worked out by hand:
// byte n starts at x = 8 + 8n - scroll in an entry at the left edge. Cursor and anchor are byte
// offsets; the selection lies between them and is empty where they are equal. Tests of keys and
// clicks set the fields, call a handler and read the state back, while picture tests look for the
// extent of one colour or compare with a second pixmap.
class EntryTest : public WidgetTest {
 protected:
  // A focused 100 x 24 entry at the canvas's left edge: its text starts at x = 8.
  GtkEntry make(const std::string& text = "") {
    GtkEntry e;
    place(e, 0, 0, 100, 24);
    e.text = text;
    e.cursor = e.anchor = int(text.size());
    // Set directly, because on_key refuses keys without focus and many tests send keys with no
    // click before them.
    e.has_focus = true;
    return e;
  }
};

TEST_F(EntryTest, AClickLandsOnTheNearestBoundaryTheLeftOneOnATie) {
  // The text starts at 8, so x = 11 is 3 pixels in and nearer to boundary 0, x = 12 is 4 from both
  // neighbours and goes left, and x = 13 is 5 in and goes to 1. The scroll is added: with 16, x =
  // 8 means pixel 16 of the text, boundary 2. With select_on_click the place does not matter: the
  // anchor goes to 0 and the cursor to the end.
  struct Case {
    const char* name;
    int x, scroll;
    bool select_on_click;
    int cursor, anchor;
  } cases[] = {
      {"on the first boundary", 8, 0, false, 0, 0},
      {"3 pixels in stays left", 11, 0, false, 0, 0},
      {"half way is a tie, the left one wins", 12, 0, false, 0, 0},
      {"past half way", 13, 0, false, 1, 1},
      {"left of the text", 1, 0, false, 0, 0},
      {"beyond the end", 95, 0, false, 6, 6},
      {"scrolled by two bytes", 8, 16, false, 2, 2},
      {"select on click takes the whole text", 30, 0, true, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkEntry e = make("abcdef");
    e.has_focus = false;
    e.scroll = c.scroll;
    e.select_on_click = c.select_on_click;
    EXPECT_TRUE(e.on_button_press(c.x, 10, 1));
    EXPECT_EQ(e.cursor, c.cursor);
    EXPECT_EQ(e.anchor, c.anchor);
    EXPECT_TRUE(e.has_focus && e.dragging);
  }
}

// Under the rounded design the text starts at the design padding, 14 pixels in.
TEST_F(EntryTest, TheRoundedDesignPadsTheTextByTheDesignPadding) {
  apply_design();
  GtkEntry e = make("abcdef");
  // 13 pixels into the text is 5 past boundary 1 and 3 short of boundary 2.
  EXPECT_TRUE(e.on_button_press(14 + 13, 12, 1));
  EXPECT_EQ(e.cursor, 2);
  EXPECT_FALSE(e.on_button_press(0, 0, 1)) << "the cut corner";
  GtkEntry typed = make();
  for (int i = 0; i < 20; ++i) typed.on_key('a', "a");
  // The text is 20 x 8 = 160 pixels wide, and 100 - 2 x 14 = 72 of them show.
  EXPECT_EQ(typed.scroll, 160 - 72);
}

TEST_F(EntryTest, PressesItDoesNotTake) {
  struct Case {
    const char* name;
    int x, y, button;
    bool visible, enabled;
  } cases[] = {{"another button", 30, 10, 3, true, true},
               {"outside the box", 30, 25, 1, true, true},
               {"hidden", 30, 10, 1, false, true},
               {"disabled", 30, 10, 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkEntry e = make("abc");
    e.has_focus = false;
    e.visible = c.visible;
    e.enabled = c.enabled;
    EXPECT_FALSE(e.on_button_press(c.x, c.y, c.button));
    // A refused press must change nothing: a focus taken here would let an entry that was not
    // clicked receive the next keys.
    EXPECT_FALSE(e.has_focus || e.dragging);
  }
}

TEST_F(EntryTest, DraggingMovesTheCursorAndKeepsTheAnchor) {
  GtkEntry e = make("abcdef");
  // 16 - 8 = 8 pixels into the text is boundary 1, the anchor of the drag. The motions below mean
  // nothing without this press, hence ASSERT.
  ASSERT_TRUE(e.on_button_press(16, 10, 1));
  EXPECT_TRUE(e.on_motion(40, 10));
  EXPECT_EQ(e.anchor, 1);
  EXPECT_EQ(e.cursor, 4);
  // A drag may leave the entry: a place left of the text counts as its start, and the motion is
  // still consumed.
  EXPECT_TRUE(e.on_motion(-50, 10));
  EXPECT_EQ(e.anchor, 1);
  EXPECT_EQ(e.cursor, 0);
}

TEST_F(EntryTest, KeysEditFilterAndMove) {
  // The fields after `changes` have defaults, so a row gives them only as far as it needs; a
  // max_length of 0 sets no limit. Typed text first deletes the selection, even if the filter then
  // lets nothing in. The filter runs before the limit: "a1b2c3" with a limit of 2 gives "12",
  // while cutting first would leave "1". A key can be consumed without an edit, as BackSpace at
  // the start is, and then on_change is not called.
  struct Case {
    const char* name;
    const char* text;
    int cursor, anchor;
    KeySym key;
    // The keysym and the typed text are passed apart, and the text is what goes in: key 'x' with
    // "X" inserts "X".
    const char* typed;
    bool consumed;
    const char* after;
    int cursor_after, anchor_after;
    int changes;
    int max_length = 0;
    bool digits_only = false;
    int case_mode = 0;
    bool editable = true;
  } cases[] = {
      {"typing replaces the selection", "hello", 1, 4, 'x', "X", true, "hXo", 2, 2, 1},
      {"a long paste is cut at the limit", "abc", 3, 3, 'd', "defg", true, "abcde", 5, 5, 1, 5},
      {"a full field inserts nothing but reports the edit", "abcde", 2, 2, 'x', "x", true, "abcde",
       2, 2, 1, 5},
      {"digits only: a letter still deletes the selection", "1234", 1, 3, 'a', "a", true, "14", 1,
       1, 1, 0, true},
      {"digits only keeps the digits of a paste", "", 0, 0, 'a', "a1b2", true, "12", 2, 2, 1, 0,
       true},
      {"the limit counts what the filter let in", "", 0, 0, 'a', "a1b2c3", true, "12", 2, 2, 1, 2,
       true},
      {"upper case", "", 0, 0, 'a', "aB-c", true, "AB-C", 4, 4, 1, 0, false, 1},
      {"lower case", "", 0, 0, 'a', "aB-C", true, "ab-c", 4, 4, 1, 0, false, 2},
      {"control bytes inside typed text are dropped", "", 0, 0, 'a',
       "a\tb\x7f"
       "c",
       true, "abc", 3, 3, 1},
      {"typed text starting with a control byte is not taken", "ab", 1, 1, 'a',
       "\x01"
       "c",
       false, "ab", 1, 1, 0},
      {"no typed text is not taken", "ab", 1, 1, 'a', nullptr, false, "ab", 1, 1, 0},
      {"Left collapses to the selection's left end", "abcdef", 4, 1, XK_Left, nullptr, true,
       "abcdef", 1, 1, 0},
      {"Right collapses to its right end", "abcdef", 1, 4, XK_Right, nullptr, true, "abcdef", 4, 4,
       0},
      {"Home collapses to 0", "abcdef", 2, 4, XK_Home, nullptr, true, "abcdef", 0, 0, 0},
      {"End collapses to the end", "abcdef", 2, 4, XK_End, nullptr, true, "abcdef", 6, 6, 0},
      {"Left at the start", "ab", 0, 0, XK_Left, nullptr, true, "ab", 0, 0, 0},
      {"Right at the end", "ab", 2, 2, XK_Right, nullptr, true, "ab", 2, 2, 0},
      {"BackSpace at the start changes nothing", "ab", 0, 0, XK_BackSpace, nullptr, true, "ab", 0,
       0, 0},
      {"Delete at the end changes nothing", "ab", 2, 2, XK_Delete, nullptr, true, "ab", 2, 2, 0},
      {"BackSpace deletes the byte before", "abc", 2, 2, XK_BackSpace, nullptr, true, "ac", 1, 1,
       1},
      {"Delete deletes the byte at the cursor", "abc", 1, 1, XK_Delete, nullptr, true, "ac", 1, 1,
       1},
      {"BackSpace deletes the selection", "abcdef", 5, 1, XK_BackSpace, nullptr, true, "af", 1, 1,
       1},
      {"Delete deletes the selection", "abcdef", 1, 5, XK_Delete, nullptr, true, "af", 1, 1, 1},
      {"read-only: typing is not taken", "ab", 1, 1, 'x', "x", false, "ab", 1, 1, 0, 0, false, 0,
       false},
      {"read-only: BackSpace is not taken", "ab", 1, 1, XK_BackSpace, nullptr, false, "ab", 1, 1, 0,
       0, false, 0, false},
      {"read-only: moving still works", "ab", 1, 1, XK_Home, nullptr, true, "ab", 0, 0, 0, 0, false,
       0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkEntry e = make(c.text);
    e.cursor = c.cursor;
    e.anchor = c.anchor;
    e.max_length = c.max_length;
    e.digits_only = c.digits_only;
    e.case_mode = c.case_mode;
    e.editable = c.editable;
    int changes = 0, activations = 0;
    e.on_change = [&] { ++changes; };
    e.on_activate = [&] { ++activations; };
    EXPECT_EQ(e.on_key(c.key, c.typed), c.consumed);
    EXPECT_EQ(e.text, c.after);
    EXPECT_EQ(e.cursor, c.cursor_after);
    EXPECT_EQ(e.anchor, c.anchor_after);
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(activations, 0);
  }
}

// "é" is two bytes, "文" three: nothing moves into, deletes or inserts half of one.
TEST_F(EntryTest, KeysTakeWholeCharacters) {
  // With 4 of 6 bytes used, a three-byte character would make 7 and is left out whole. In the
  // paste the first character brings 2 up to 4, the second would need 7, and z is not tried
  // although it would fit. E6 96 lacks its third byte and C2 85 is the control character U+0085,
  // so both are dropped. A cursor at 3 lies inside the character of bytes 1 to 3, counts as 1, and
  // Right takes it to 4. Literals are split where a hex escape would swallow the next letter.
  struct Case {
    const char* name;
    const char* text;
    int cursor, anchor;
    KeySym key;
    unsigned state;
    const char* typed;
    bool consumed;
    const char* after;
    int cursor_after, anchor_after;
    int max_length = 0;
  } cases[] = {
      {"typing a two-byte character", "/tmp/fix/jos", 12, 12, 0xE9, 0, "\xC3\xA9", true,
       "/tmp/fix/jos\xC3\xA9", 14, 14},
      {"typing a three-byte character", "a", 1, 1, 0, 0, "\xE6\x96\x87", true, "a\xE6\x96\x87", 4,
       4},
      {"Left steps over a character", "a\xE6\x96\x87", 4, 4, XK_Left, 0, nullptr, true,
       "a\xE6\x96\x87", 1, 1},
      {"Right steps over a character", "\xC3\xA9z", 0, 0, XK_Right, 0, nullptr, true, "\xC3\xA9z",
       2, 2},
      {"BackSpace deletes a whole character", "x\xE6\x96\x87", 4, 4, XK_BackSpace, 0, nullptr, true,
       "x", 1, 1},
      {"Delete deletes a whole character", "\xC3\xA9z", 0, 0, XK_Delete, 0, nullptr, true, "z", 0,
       0},
      {"a stray byte is a character of its own", "a\x80\x80", 3, 3, XK_BackSpace, 0, nullptr, true,
       "a\x80", 2, 2},
      {"a character that does not fit whole is not inserted", "abcd", 4, 4, 0, 0, "\xE6\x96\x87",
       true, "abcd", 4, 4, 6},
      {"a paste stops at the first character that does not fit", "ab", 2, 2, 0, 0,
       "\xC3\xA9\xE6\x96\x87z", true, "ab\xC3\xA9", 4, 4, 6},
      {"malformed and C1 control characters are dropped", "", 0, 0, 0, 0,
       "a\xE6\x96\xC2\x85\xC3\xA9", true, "a\xC3\xA9", 3, 3},
      {"typed text starting with a malformed character is not taken", "ab", 2, 2, 0, 0, "\xC3z",
       false, "ab", 2, 2},
      {"Ctrl with a letter types nothing", "ab", 2, 2, 'b', ControlMask, "\x02", false, "ab", 2, 2},
      {"Shift+Left extends by a character", "\xC3\xA9\xC3\xA9", 4, 4, XK_Left, ShiftMask, nullptr,
       true, "\xC3\xA9\xC3\xA9", 2, 4},
      {"Shift+Home extends to the start", "abc", 2, 2, XK_Home, ShiftMask, nullptr, true, "abc", 0,
       2},
      {"Shift+End extends from a selection's cursor", "abcd", 1, 3, XK_End, ShiftMask, nullptr,
       true, "abcd", 4, 3},
      {"Shift+Right at the end keeps the selection", "abc", 3, 1, XK_Right, ShiftMask, nullptr,
       true, "abc", 3, 1},
      {"Ctrl+A selects everything", "ab\xC3\xA9", 1, 1, 'a', ControlMask, "\x01", true,
       "ab\xC3\xA9", 4, 0},
      {"Ctrl+Shift+A too", "ab", 1, 1, 'A', ControlMask | ShiftMask, "\x01", true, "ab", 2, 0},
      {"a cursor assigned inside a character counts as its start",
       "a\xE6\x96\x87"
       "b",
       3, 3, XK_Right, 0, nullptr, true,
       "a\xE6\x96\x87"
       "b",
       4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkEntry e = make(c.text);
    e.cursor = c.cursor;
    e.anchor = c.anchor;
    e.max_length = c.max_length;
    EXPECT_EQ(e.on_key(c.key, c.typed, c.state), c.consumed);
    EXPECT_EQ(e.text, c.after);
    EXPECT_EQ(e.cursor, c.cursor_after);
    EXPECT_EQ(e.anchor, c.anchor_after);
  }
}

// The cap counts bytes and never leaves half a character behind, typed, pasted or set.
TEST_F(EntryTest, TheByteCapNeverSplitsACharacter) {
  GtkEntry e = make();
  e.max_length = 5;
  // Two bytes and three fill the cap of 5, so the last character is not begun.
  e.set_text("ab\xE6\x96\x87\xC3\xA9");
  EXPECT_EQ(e.text, "ab\xE6\x96\x87");
  e.set_text("abcd");
  int changes = 0;
  e.on_change = [&] { ++changes; };
  e.cursor = e.anchor = 2;
  // One byte is free and the character needs two, so nothing goes in, yet the edit is reported:
  // this is the first change.
  e.paste("\xC3\xA9\xC3\xA9");
  EXPECT_EQ(e.text, "abcd");
  EXPECT_EQ(changes, 1);
  // The z takes the free byte and the character after it is left out, so the cursor moves by one.
  e.paste("z\xC3\xA9");
  EXPECT_EQ(e.text, "abzcd");
  EXPECT_EQ(e.cursor, 3);
  e.cursor = 0;
  e.anchor = 5;
  // The selection is the whole text, and its five bytes are freed before the cap is applied;
  // otherwise nothing would fit.
  e.paste("\t\xC3\xA9\n");  // a pasted line's control characters go, as typed ones do
  EXPECT_EQ(e.text, "\xC3\xA9");
  EXPECT_EQ(e.selected_text(), "");
  e.editable = false;
  e.paste("x");
  EXPECT_EQ(e.text, "\xC3\xA9");
  EXPECT_EQ(changes, 3);
}

// Drawn in the window's font, a character is one glyph: the entry's picture of "é文" equals the
// whole string drawn at the text origin.
TEST_F(EntryTest, CharactersAreDrawnWholeWithTheFontsGlyphs) {
  XFontStruct* font = use_font();
  const std::string text = "j\xC3\xA9\xE6\x96\x87s";
  GtkEntry e = make(text);
  e.has_focus = false;
  // A copy without text draws the box alone on its own pixmap. The string then goes on top in a
  // single call, which is how it looks if no character is split.
  GtkEntry bare = e;
  bare.text.clear();
  bare.window = reference();
  bare.draw();
  GC g = make_gc(kText);
  XSetFont(dpy, g, font->fid);
  XDrawString(dpy, bare.window, g, 8, (24 + font->ascent - font->descent) / 2, text.data(),
              int(text.size()));
  e.draw();
  EXPECT_TRUE(same_pixels(target, bare.window));
  // char_x takes a byte count: three bytes are the j and both bytes of the character after it.
  EXPECT_EQ(e.char_x(3), XTextWidth(font, text.data(), 3));
}

TEST_F(EntryTest, ReturnAndKeypadEnterActivateEvenWhenReadOnly) {
  // Read-only bars edits, and activating is not one. The typed "\r" comes along with the key and
  // must not end up in the text.
  for (KeySym key : {XK_Return, XK_KP_Enter}) {
    GtkEntry e = make("ab");
    e.editable = false;
    int changes = 0, activations = 0;
    e.on_change = [&] { ++changes; };
    e.on_activate = [&] { ++activations; };
    EXPECT_TRUE(e.on_key(key, "\r"));
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(e.text, "ab");
  }
  // Without focus even Return is refused, so a window can offer the key to another widget.
  GtkEntry unfocused = make("ab");
  unfocused.has_focus = false;
  EXPECT_FALSE(unfocused.on_key(XK_Return, "\r"));
  GtkEntry disabled = make("ab");
  disabled.enabled = false;
  EXPECT_FALSE(disabled.on_key('x', "x"));
}

TEST_F(EntryTest, ScrollingKeepsTheCursorInsideThePadding) {
  GtkEntry e = make();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(e.on_key('a', "a"));
  EXPECT_EQ(e.scroll, 76);  // 160 pixels of text in 100 - 2 x 8
  EXPECT_TRUE(e.on_key(XK_Home, nullptr));
  EXPECT_EQ(e.scroll, 0);
  EXPECT_TRUE(e.on_key(XK_End, nullptr));
  EXPECT_EQ(e.scroll, 76);
  for (int i = 0; i < 12; ++i) e.on_key(XK_Left, nullptr);  // the cursor at 64 pixels
  // The scroll moves only as far as it must. At byte 10, pixel 80, the cursor is still right of
  // 76; bytes 9 and 8 then pull the scroll to 72 and 64, where the cursor stands at the left
  // padding.
  EXPECT_EQ(e.scroll, 64);
}

TEST_F(EntryTest, SetTextFiltersCutsAndDoesNotReport) {
  GtkEntry e = make("old");
  e.digits_only = true;
  e.max_length = 3;
  e.scroll = 40;
  int changes = 0;
  e.on_change = [&] { ++changes; };
  // The digits 1234 pass the filter and are then cut to three; cutting first would leave "a1b" and
  // only the digit 1.
  e.set_text("a1b2c3d4");
  EXPECT_EQ(e.text, "123");
  EXPECT_EQ(e.cursor, 3);
  EXPECT_EQ(e.anchor, 3);
  EXPECT_EQ(e.scroll, 0);
  EXPECT_EQ(changes, 0);
  GtkEntry upper = make();
  upper.case_mode = 1;
  upper.set_text("a\tb");  // only the digit and case filters apply
  EXPECT_EQ(upper.text, "A\tB");
}

TEST_F(EntryTest, TheSelectionBandAndTheCursorInTheFontlessStyle) {
  GtkEntry e = make("abcdef");
  place(e, 20, 10, 120, 40);
  // With the cursor before the anchor the band still runs from the lower offset to the higher. The
  // text starts at 20 + 8 = 28, so bytes 1 to 3 cover x 36 to 52, with 4 rows left free above and
  // below.
  e.cursor = 1;
  e.anchor = 3;
  e.draw();
  EXPECT_EQ(box_of(target, kSelection), (Box{20 + 8 + 8, 14, 20 + 8 + 24, 36}));
  // The focus ring leaves the GC's line width at 2, so the cursor line is 2 pixels wide.
  EXPECT_EQ(box_of(target, kCursor), (Box{35, 15, 37, 36}));
  e.has_focus = false;
  e.selection_needs_focus = true;
  // Wiped, so that the checks below cannot find pixels of the first drawing.
  XFillRectangle(dpy, target, make_gc(kWhite), 0, 0, kWidth, kHeight);
  e.draw();
  EXPECT_EQ(box_of(target, kSelection), Box{});
  EXPECT_EQ(box_of(target, kCursor), Box{});
}

// The selection used to run from its start to its end, over whatever lies beside the entry.
TEST_F(EntryTest, ASelectionWiderThanTheBoxStaysInTheTextBand) {
  // The 40 bytes are 320 pixels wide, so at a scroll of 100 the selection would run from 28 - 100
  // = -72 to 248. It is cut 3 pixels inside the box instead, at 23 and 117.
  GtkEntry e = make(std::string(40, 'x'));
  place(e, 20, 10, 120, 40);
  e.cursor = 40;
  e.anchor = 0;
  e.scroll = 100;
  e.draw();
  EXPECT_EQ(box_of(target, kSelection), (Box{23, 14, 117, 36}));
}

// (y1 - y0) - 8 would be a negative height, which the drawing call takes as a huge one.
TEST_F(EntryTest, AnEntryTooLowForTheSelectionShowsNone) {
  // With 4 rows free above and below, these heights leave 0, -2 and -7 for the band.
  for (int height : {8, 6, 1}) {
    GtkEntry e = make("abcdef");
    place(e, 0, 20, 100, 20 + height);
    // The anchor is still at 6 from make(), so the whole text is selected and a missing band is
    // not due to an empty selection.
    e.cursor = 0;
    XFillRectangle(dpy, target, make_gc(kWhite), 0, 0, kWidth, kHeight);
    e.draw();
    EXPECT_EQ(box_of(target, kSelection), Box{}) << height;
  }
}

// A window that assigns cursor or anchor past the text used to make BackSpace, Delete and Home
// index past the buffer; every method now starts from them brought into range.
TEST_F(EntryTest, OffsetsPastTheTextCountAsItsEnds) {
  // The text has 3 bytes, so 50 counts as 3 and negative offsets as 0. From 50, BackSpace
  // therefore deletes the c and Delete finds nothing to delete, yet both are consumed.
  struct Case {
    const char* name;
    int cursor, anchor;
    KeySym key;
    const char* after;
    int cursor_after;
  } cases[] = {
      {"BackSpace from past the end", 50, 50, XK_BackSpace, "ab", 2},
      {"Delete from past the end", 50, 50, XK_Delete, "abc", 3},
      {"BackSpace over a selection from -3 to past the end", 50, -3, XK_BackSpace, "", 0},
      {"Home with the anchor far out", 2, 99, XK_Home, "abc", 0},
      {"typing at a negative cursor", -7, -7, 'z', "zabc", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkEntry e = make("abc");
    e.cursor = c.cursor;
    e.anchor = c.anchor;
    EXPECT_TRUE(e.on_key(c.key, c.key == 'z' ? "z" : nullptr));
    EXPECT_EQ(e.text, c.after);
    EXPECT_EQ(e.cursor, c.cursor_after);
  }
  GtkEntry drawn = make("abc");
  drawn.cursor = 40;
  drawn.anchor = -40;
  // Drawing brings the offsets into range too: 40 and -40 act as 3 and 0, so the band runs from 8
  // to 8 + 24 = 32.
  drawn.draw();
  EXPECT_EQ(box_of(target, kSelection), (Box{8, 4, 32, 20}));
}

// Without a manager the entry measures and draws as with an empty one: 8 pixels a byte, no text.
TEST_F(EntryTest, NoStyleManagerActsAsAnEmptyOne) {
  GtkEntry e = make("abc");
  e.styles = nullptr;
  EXPECT_EQ(e.char_x(2), 16);
  EXPECT_TRUE(e.on_key('d', "d"));
  EXPECT_EQ(e.text, "abcd");
  EXPECT_TRUE(e.on_button_press(13, 10, 1));
  EXPECT_EQ(e.cursor, 1);
  e.draw();
  EXPECT_EQ(box_of(target, kCursor), (Box{15, 5, 17, 20}));
}

// 8 x length and prefix widths are counted in 64 bits and saturate instead of overflowing.
TEST_F(EntryTest, WidthsPastTheIntRangeSaturate) {
  XFontStruct wide{};
  wide.fid = 0x7FFFFF10;
  // Only the widest width is set and there is no table of single characters, so the font counts as
  // one where each character is 1 << 20 wide.
  wide.max_bounds.width = 1 << 20;
  styles.items[0].font = &wide;
  GtkEntry e = make(std::string(4096, 'm'));
  EXPECT_EQ(e.char_x(1), 1 << 20);
  // 2047 is the last count that fits, since 2048 << 20 is 2 to the power 31, one more than
  // INT_MAX. The 4096 characters below would make 2 to the power 32, which cut to 32 bits is 0.
  EXPECT_EQ(e.char_x(2047), 2047 << 20);
  EXPECT_EQ(e.char_x(4096), INT_MAX);
  e.ensure_cursor_visible();
  // The cursor stands at the saturated width, and the scroll is that less the 100 - 2 x 8 = 84
  // pixels that show.
  EXPECT_EQ(e.scroll, INT_MAX - 84);
}

TEST_F(EntryTest, PasswordDrawsAsterisksWhereTheBytesAreAndRevealShowsThem) {
  use_font();
  const auto drawn = [&](const std::string& text, bool password, bool reveal) {
    GtkEntry e = make(text);
    e.password = password;
    e.reveal = reveal;
    e.has_focus = false;
    XFillRectangle(dpy, target, make_gc(kWhite), 0, 0, kWidth, kHeight);
    e.draw();
    return picture(target);
  };
  EXPECT_EQ(drawn("hunter2", true, false), drawn("*******", false, false));
  EXPECT_EQ(drawn("hunter2", true, true), drawn("hunter2", false, false));
  // Guards the two checks above: if the font drew both strings alike, they would pass without
  // proving anything.
  EXPECT_NE(drawn("hunter2", false, false), drawn("*******", false, false));
}

TEST_F(EntryTest, ThePlaceholderShowsOnlyWhileEmptyAndUnscrolled) {
  XFontStruct* font = use_font();
  GtkEntry e = make();
  e.placeholder = "Directory";
  e.has_focus = false;
  // The expected picture: the bare box, and the placeholder at the text origin in its colour.
  GtkEntry bare = e;
  bare.placeholder.clear();
  bare.window = reference();
  bare.draw();
  GC g = make_gc(0x00969696);  // 150, 150, 150
  XSetFont(dpy, g, font->fid);
  XDrawString(dpy, bare.window, g, 8, (24 + font->ascent - font->descent) / 2, "Directory", 9);

  // A scroll left from earlier text must neither shift nor hide the placeholder, which is expected
  // at the unscrolled origin.
  e.scroll = 30;
  e.draw();
  EXPECT_EQ(picture(target), picture(bare.window));
  e.text = "x";
  e.draw();
  EXPECT_NE(picture(target), picture(bare.window));
}

// A placeholder must not pass for typed text: under every theme it differs from the text colour
// by a contrast ratio of at least 1.5, and stays readable on the entry's base.
TEST_F(EntryTest, ThePlaceholderIsToldFromTypedTextUnderEveryTheme) {
  for (const OvTheme& theme : kOvThemes) {
    SCOPED_TRACE(theme.name);
    // The entry takes its colours from the theme while it is constructed, so the pointer has to be
    // set first.
    ov_theme_active_ref() = &theme;
    const GtkEntry e;
    const Srgb text{theme.fg.r, theme.fg.g, theme.fg.b};
    EXPECT_GE(contrast_ratio(e.placeholder_color, text), 1.5);
    EXPECT_GE(contrast_ratio(e.placeholder_color, e.base_color), 2.0);
  }
}

// The focus ring stays inside the entry's box in both looks and, under the rounded design, keeps
// to the card's round corners: no pixel of it lies outside the card's shape.
TEST_F(EntryTest, TheFocusRingStaysInsideTheBoxAndFollowsItsCorners) {
  XFontStruct* font = use_font();
  // A colour picked for the ring alone, so that its pixels can be counted and located.
  constexpr std::uint32_t kRing = 0x00FF00FF;
  for (bool rounded : {false, true}) {
    SCOPED_TRACE(rounded ? "rounded" : "flat");
    if (rounded) apply_design();
    target = canvas(kWidth, kHeight);
    GtkEntry e = make();
    place(e, 10, 10, 150, 42);
    e.focus_color = Srgb{255, 0, 255};
    e.draw();
    // The radius the card should have: under the design it follows from the 140 x 32 box and the
    // font's line height, otherwise it is the style's own.
    const int radius =
        rounded ? xf::radius_for(140, 32, font->ascent + font->descent) : styles.items[0].radius;
    int ring = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (pixel(target, x, y) != kRing) continue;
        ++ring;
        EXPECT_TRUE(xf::rounded_contains(x, y, 10, 10, 150, 42, radius)) << x << ", " << y;
      }
    // With no ring at all the loop above would pass. More than 280 pixels is more than the top and
    // bottom edges hold at one pixel each.
    EXPECT_GT(ring, 2 * 140);
    // The middle of each edge carries it.
    for (const auto& [x, y] : {std::pair{10, 26}, std::pair{80, 10}, std::pair{80, 41}})
      EXPECT_EQ(pixel(target, x, y), kRing) << x << ", " << y;
  }
}

// Random texts (with UTF-8 and stray high bytes, which the font measures as characters) and
// states: char_x, clicks and every pixel equal the plain algorithms'.
TEST_F(EntryTest, MeasuresClicksAndPixelsEqualThePlainAlgorithms) {
  // Plain letters, blanks and whole characters are mixed with a lead byte lacking its follower and
  // with stray continuation bytes. Joined at random they also form new pairs: \xC3 followed by
  // \x80 is a valid character.
  static const char* const kPieces[] = {
      "a",  "Wide",     "il",           " ",    "  ",
      "\t", "\xC3\xA9", "\xE2\x82\xAC", "\xC3", "\x80\x80\x80\x80\x80",
      "xyz"};
  std::mt19937 rng(5);
  for (int round = 0; round < 120; ++round) {
    // Rounds 0 to 59 run without a font, at 8 pixels a byte, the others with the fixture's font.
    if (round == 60) use_font();
    XFontStruct* font = styles.items[0].font;
    std::string text;
    for (unsigned i = rng() % 24; i > 0; --i) text += kPieces[rng() % std::size(kPieces)];
    SCOPED_TRACE(testing::PrintToString(text));
    GtkEntry e = make(text);
    e.cursor = int(rng() % (text.size() + 1));
    e.anchor = int(rng() % (text.size() + 1));
    e.scroll = int(rng() % 60);
    e.alignment = int(rng() % 3);
    e.password = rng() % 4 == 0;
    e.has_focus = rng() % 4 != 0;
    // The counts -1 and size + 1 lie outside the text on purpose: char_x has to agree with the
    // reference there too.
    for (int n = -1; n <= int(text.size()) + 1; ++n)
      ASSERT_EQ(e.char_x(n), reference::prefix_width(font, text, n)) << n;

    // Copied before the entry draws, so both pictures start from the same state even if drawing
    // changes a field.
    GtkEntry expected = e;
    expected.window = reference();
    XFillRectangle(dpy, target, make_gc(kWhite), 0, 0, kWidth, kHeight);
    e.draw();
    reference::draw_entry(expected);
    ASSERT_EQ(picture(target), picture(expected.window));

    const int x = int(rng() % 101);
    // Alignment moves the text only if it is narrower than the 84 pixels between the paddings.
    // Three bytes without a font are 24 wide and leave 60, so the text starts at 8 + 30 = 38 for
    // alignment 1 and at 8 + 60 = 68 for alignment 2.
    const int ox = 8 + (e.alignment > 0 && !text.empty() && 84 - e.char_x(int(text.size())) > 0
                            ? (e.alignment == 1 ? (84 - e.char_x(int(text.size()))) >> 1
                                                : 84 - e.char_x(int(text.size())))
                            : 0);
    const int nearest = reference::nearest_boundary(font, text, (long long)x + e.scroll - ox);
    // The click comes last in the round, because it changes the cursor and the focus and would
    // spoil the comparison of the pictures.
    ASSERT_TRUE(e.on_button_press(x, 12, 1));
    ASSERT_EQ(e.cursor, nearest) << "click at " << x;
  }
}

}  // namespace
