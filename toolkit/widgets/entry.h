// GtkEntry: a single-line text field with a placeholder while empty, a byte-offset cursor and
// selection, horizontal scrolling that keeps the cursor in view, click placement and drag
// selection, editing keys, input filters (maximum length, digits only, forced case) and a
// password mask. Editing is byte-wise and only printable ASCII can be typed; there is no
// clipboard.
//
// The widths of the text's prefixes are kept per text and font, so char_x costs one look-up and
// a click finds its boundary by binary search. Every method first brings cursor and anchor into
// 0..length, since the window assigns the public fields.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "themes/themes.h"
#include "toolkit/srgb.h"
#include "toolkit/style.h"
#include "toolkit/widgets/widget_core.h"
#include "toolkit/widgets/widget_draw.h"
#include "winx11/x11_win32.h"

class GtkEntry : public WidgetCore {
 public:
  GtkEntry() { type_name = "GtkEntry"; }

  std::string placeholder;   // shown while text is empty
  int cursor = 0;            // insertion point, byte offset
  int anchor = 0;            // other end of the selection; none while equal to cursor
  int scroll = 0;            // text x positions are shifted left by this many pixels
  int max_length = 0;        // bytes; 0 or less: unlimited
  bool editable = true;      // typing, BackSpace and Delete change the text
  bool password = false;     // draw every byte as "*"
  bool reveal = false;       // draw the real text even in password mode
  int alignment = 0;         // while narrower than the box: 0 or less left, 1 centred, else right
  int case_mode = 0;         // 1: a-z to upper case; 2: A-Z to lower case
  bool digits_only = false;  // only 0-9 are accepted
  bool selection_needs_focus = false;  // the selection is drawn only while focused
  bool select_on_click = false;        // a click selects the whole text
  bool dragging = false;               // a mouse selection is in progress
  bool cursor_shown = true;            // the cursor line is drawn; every key sets it
  Srgb base_color = theme_colour_or(&OvTheme::panel, Srgb{255, 255, 255});
  Srgb disabled_base = theme_colour_or(&OvTheme::panel, Srgb{235, 235, 235});
  Srgb focus_color = theme_colour_or(&OvTheme::accent, Srgb{60, 120, 200});
  Srgb selection_color = theme_colour_or(&OvTheme::highlight, Srgb{180, 205, 245});
  Srgb placeholder_color = theme_colour_or(&OvTheme::muted, Srgb{150, 150, 150});
  Srgb disabled_text = theme_colour_or(&OvTheme::muted, Srgb{140, 140, 140});
  Srgb cursor_color = theme_colour_or(&OvTheme::fg, Srgb{20, 20, 20});
  std::function<void()> on_change;    // after an edit made by a key
  std::function<void()> on_activate;  // on Return or keypad Enter

  void draw();
  bool on_button_press(int x, int y, int button);
  // Called by the window only while dragging: the cursor follows, the anchor stays.
  bool on_motion(int x, int y);
  bool on_key(KeySym keysym, const char* typed);
  // The text filtered as typed text is and cut to max_length; cursor and anchor at its end,
  // scroll back to 0. Does not call on_change.
  void set_text(std::string s);
  // Width in pixels of the first min(n, length) bytes in the style font (8 pixels a byte
  // without one); 0 when n <= 0.
  int char_x(int n);
  void ensure_cursor_visible();

 private:
  // Widths of every prefix of the text in one font, and whether they never decrease.
  struct Prefixes {
    bool built = false;
    std::string text;
    XFontStruct* font = nullptr;
    Font fid = 0;
    int font_width = 0;       // max_bounds.width, which measures a font the layer does not know
    std::vector<int> widths;  // widths[i]: the first i bytes
    bool ascending = true;
  };
  void clamp_offsets();
  const Prefixes& prefixes(const SStyle& style);
  int padding() const;
  int origin(const std::vector<int>& widths) const;
  int nearest_boundary(const std::vector<int>& widths, bool ascending, int x) const;
  void place_cursor(int x);
  bool delete_selection();
  bool move(KeySym keysym);
  void insert_typed(const char* typed);
  void draw_text(const SStyle& style, const std::vector<int>& widths, int ox, int baseline);

  Prefixes prefixes_;
};
