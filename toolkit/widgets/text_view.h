// GtkTextView: a multi-line text in a rounded box, split into display rows at newline bytes and,
// with wrapping, at blanks where a line is wider than the box (text_rows.h); a wrapped line that
// starts with one of hanging_heads continues indented under the end of its head. A scroll bar
// on the right edge shows the visible part and its place (a trough without a thumb while every
// row is in view); its thumb drags, a press in its trough pages, and the wheel scrolls three
// rows a notch.
//
// The cursor is a byte offset that steps by whole UTF-8 characters (text_chars.h); it moves by
// character, line start and end, logical line up and down (keeping the column in characters),
// page (the cursor keeps its place on the screen, so the next key goes on from the page shown)
// and to the start and end with Ctrl+Home and Ctrl+End. While read-only the cursor also follows
// the view: a key that moves it starts from the view's edge when the wheel or the bar scrolled
// it out of sight. Shift with a movement key, a drag with button 1 and Ctrl+A select; the
// selection is PRIMARY and Ctrl+C puts it on CLIPBOARD (text_selections.h). When editable it
// inserts printable characters, tab and newline, replaces the selection, deletes with BackSpace
// and Delete, cuts with Ctrl+X and pastes CLIPBOARD (Ctrl+V, Shift+Insert) or PRIMARY (middle
// click).
//
// The rows are built once and reused while the text, the usable width, the font, the wrap flag
// and the heads stay as they were: the window assigns the public fields, so the text is
// compared, not trusted. Every method first brings cursor and anchor into 0..length onto
// character boundaries and top_row onto the rows.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "themes/themes.h"
#include "toolkit/srgb.h"
#include "toolkit/style.h"
#include "toolkit/widgets/text_rows.h"
#include "toolkit/widgets/text_selections.h"
#include "toolkit/widgets/widget_core.h"
#include "toolkit/widgets/widget_draw.h"
#include "winx11/x11_win32.h"

class GtkTextView : public WidgetCore {
 public:
  GtkTextView() { type_name = "GtkTextView"; }

  int cursor = 0;  // byte offset of a character boundary, 0..length
  // Other end of the selection; none while negative or equal to cursor, so that a window that
  // assigns cursor alone makes no selection.
  int anchor = -1;
  bool show_cursor = true;     // the cursor may be drawn at all
  int top_row = 0;             // first display row shown
  bool editable = true;        // editing keys change the text
  bool wrap = true;            // break lines into rows that fit the width
  int max_length = 0;          // bytes; 0 or less: unlimited
  int alignment = 0;           // 0 left, 1 centred, other values right
  bool accepts_tab = true;     // Tab inserts a tab byte
  bool accepts_return = true;  // Return inserts a newline
  bool cursor_shown = true;    // blink phase; every press and key sets it
  bool dragging = false;       // button 1 drags a selection or the thumb; see on_motion
  int padding = 6;             // inner padding, pixels
  int scrollbar_width = 12;    // pixels; 0: no scroll bar
  int min_thumb_length = 24;   // pixels, while the trough is that long
  // Heads after which a wrapped line continues indented (left-aligned views only), such as a
  // report's "DROP "; matched after the line's leading blanks.
  std::vector<std::string> hanging_heads;
  Srgb base_color = theme_colour_or(&OvTheme::panel, Srgb{255, 255, 255});
  Srgb disabled_base = theme_colour_or(&OvTheme::panel, Srgb{235, 235, 235});
  Srgb focus_color = theme_colour_or(&OvTheme::accent, Srgb{60, 120, 200});
  Srgb disabled_text = theme_colour_or(&OvTheme::muted, Srgb{140, 140, 140});
  Srgb cursor_color = theme_colour_or(&OvTheme::fg, Srgb{20, 20, 20});
  Srgb selection_color = visible_selection_colour(Srgb{180, 205, 245});
  Srgb trough_color = theme_colour_or(&OvTheme::bg, Srgb{232, 232, 232});
  Srgb thumb_color = theme_colour_or(&OvTheme::border, Srgb{176, 176, 176});
  Srgb thumb_drag_color = theme_colour_or(&OvTheme::muted, Srgb{120, 120, 120});
  std::function<void()> on_change;  // after an edit made by a key or a paste

  // The scroll bar: its trough and the thumb inside it, right and bottom edges exclusive.
  struct ScrollBar {
    bool shown = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int thumb_y0 = 0, thumb_y1 = 0;
  };

  void draw();
  // Button 1 places the cursor (with Shift in state, extends the selection) and starts a drag,
  // or on the scroll bar drags the thumb or pages; buttons 4 and 5 scroll; button 2 pastes
  // PRIMARY while editable.
  bool on_button_press(int x, int y, int button, unsigned state = 0);
  // Called by the window only while dragging: the selection follows the pointer (scrolling when
  // it leaves the rows shown), or the thumb does.
  bool on_motion(int x, int y);
  // Ends a drag of button 1; a selection it made becomes PRIMARY. True when it ended one.
  bool on_button_release(int x, int y, int button);
  // state holds the modifiers of the key event (ShiftMask, ControlMask).
  bool on_key(KeySym keysym, const char* typed, unsigned state = 0);
  // Fills rows (cleared first) with the display rows as (start, length) pairs.
  void build_lines(std::vector<std::pair<int, int>>& rows);
  int visible_rows();
  void ensure_cursor_visible();
  int pad_px() const;
  // The text cut to max_length (at a character boundary) when that is positive; cursor and
  // top_row back to 0, no selection.
  void set_text(std::string s);
  // The selected bytes; empty without a selection.
  std::string selected_text() const;
  // While editable: replaces the selection with the printable characters of text (newlines
  // and tabs as accepts_return and accepts_tab allow), up to max_length; calls on_change.
  void paste(const std::string& text);
  ScrollBar scroll_bar();

 private:
  struct Layout {
    SStyle style;
    int row_height = 16;
    int shown = 1;  // visible rows
    const std::vector<xf::TextRow>* rows = nullptr;
  };
  // The style and the rows, after bringing cursor, anchor and top_row into range.
  Layout prepare();
  const std::vector<xf::TextRow>& rows_for(const SStyle& style);
  int visible_rows_for(int row_height) const;
  int bar_space() const;
  int max_top_row(const Layout& layout) const;
  ScrollBar scroll_bar_for(const Layout& layout) const;
  void ensure_cursor_visible_in(const Layout& layout);
  int row_origin(const SStyle& style, const xf::TextRow& row);
  long long cursor_x(const Layout& layout, int row);
  int offset_at_x(const Layout& layout, int row, long long x);
  int row_at_y(const Layout& layout, int y) const;
  int shown_row_at_y(const Layout& layout, int y) const;
  void scroll_by(const Layout& layout, int rows);
  void drag_thumb(const Layout& layout, int y);
  void follow_view(const Layout& layout);
  void page(const Layout& layout, int direction);
  bool has_selection() const { return anchor >= 0 && anchor != cursor; }
  bool selection_key(KeySym keysym, unsigned state);
  bool move_cursor(KeySym keysym, unsigned state, const Layout& layout);
  bool edit(KeySym keysym, const char* typed);
  bool delete_selection();
  void insert_filtered(const std::string& text, bool keys_too);
  void offer_primary();
  void draw_selection(const Layout& layout);
  void draw_scroll_bar(const Layout& layout);

  // What the rows were last built from, and the rows.
  struct RowCache {
    bool built = false;
    std::string text;
    xf::RowRules rules;
    XFontStruct* font = nullptr;
    Font fid = 0;
    int font_width = 0;  // max_bounds.width, which measures a font the layer does not know
    std::vector<xf::TextRow> rows;
  };
  RowCache cache_;
  bool dragging_thumb_ = false;
  int thumb_grab_ = 0;  // where in the thumb the drag took it
  xf::SelectionClient selections_;
};
