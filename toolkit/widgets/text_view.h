// GtkTextView: a multi-line text in a rounded box, split into display rows at newline bytes and,
// with wrapping, at blanks where a line is wider than the box. A byte-offset cursor moves by
// byte, line start and end, and logical line up and down (keeping the column, without a goal
// column); the page keys scroll without moving it. When editable it inserts printable bytes, tab
// and newline and deletes with BackSpace and Delete. It has no selection.
//
// The rows are built once and reused while the text, the usable width, the font and the wrap
// flag stay as they were: the window assigns the public fields, so the text is compared, not
// trusted. Every method first brings cursor into 0..length and top_row onto the rows.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "themes/themes.h"
#include "toolkit/srgb.h"
#include "toolkit/style.h"
#include "toolkit/widgets/text_rows.h"
#include "toolkit/widgets/widget_core.h"
#include "toolkit/widgets/widget_draw.h"
#include "winx11/x11_win32.h"

class GtkTextView : public WidgetCore {
 public:
  GtkTextView() { type_name = "GtkTextView"; }

  int cursor = 0;              // byte offset, 0..length
  bool show_cursor = true;     // the cursor may be drawn at all
  int top_row = 0;             // first display row shown
  bool editable = true;        // editing keys change the text
  bool wrap = true;            // break lines into rows that fit the width
  int max_length = 0;          // bytes; 0 or less: unlimited
  int alignment = 0;           // 0 left, 1 centred, other values right
  bool accepts_tab = true;     // Tab inserts a tab byte
  bool accepts_return = true;  // Return inserts a newline
  bool cursor_shown = true;    // blink phase; every press and key sets it
  int padding = 6;             // inner padding, pixels
  Srgb base_color = theme_colour_or(&OvTheme::panel, Srgb{255, 255, 255});
  Srgb disabled_base = theme_colour_or(&OvTheme::panel, Srgb{235, 235, 235});
  Srgb focus_color = theme_colour_or(&OvTheme::accent, Srgb{60, 120, 200});
  Srgb disabled_text = theme_colour_or(&OvTheme::muted, Srgb{140, 140, 140});
  Srgb cursor_color = theme_colour_or(&OvTheme::fg, Srgb{20, 20, 20});
  std::function<void()> on_change;  // after an edit made by a key

  void draw();
  bool on_button_press(int x, int y, int button);
  bool on_key(KeySym keysym, const char* typed);
  // Fills rows (cleared first) with the display rows as (start, length) pairs.
  void build_lines(std::vector<std::pair<int, int>>& rows);
  int visible_rows();
  void ensure_cursor_visible();
  int pad_px() const;
  // The text cut to max_length when that is positive; cursor and top_row back to 0.
  void set_text(std::string s);

 private:
  struct Layout {
    SStyle style;
    int row_height = 16;
    const std::vector<xf::TextRow>* rows = nullptr;
  };
  // The style and the rows, after bringing cursor and top_row into range.
  Layout prepare();
  const std::vector<xf::TextRow>& rows_for(const SStyle& style);
  int visible_rows_for(int row_height) const;
  void ensure_cursor_visible_in(const Layout& layout);
  int row_origin(const SStyle& style, const xf::TextRow& row);
  bool move_cursor(KeySym keysym, const Layout& layout);
  bool edit(KeySym keysym, const char* typed);
  void insert_byte(char byte);

  // What the rows were last built from, and the rows.
  struct RowCache {
    bool built = false;
    std::string text;
    int avail = 0;
    XFontStruct* font = nullptr;
    Font fid = 0;
    int font_width = 0;  // max_bounds.width, which measures a font the layer does not know
    bool wrap = false;
    std::vector<xf::TextRow> rows;
  };
  RowCache cache_;
};
