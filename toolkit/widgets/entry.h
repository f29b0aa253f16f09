// GtkEntry: a single-line text field with a placeholder while empty, a cursor and selection,
// horizontal scrolling that keeps the cursor in view, click placement and drag selection,
// editing keys, input filters (maximum length in bytes, digits only, forced case) and a password
// mask. It edits whole UTF-8 characters (text_chars.h): the cursor, a deletion and an insertion
// never split one, and a character that does not fit whole under the maximum length is not
// inserted. The selection is PRIMARY; Ctrl+C and Ctrl+X put it on CLIPBOARD, Ctrl+V and
// Shift+Insert paste CLIPBOARD and a middle click pastes PRIMARY (text_selections.h). A masked
// password never leaves the entry.
//
// The widths of the text's prefixes are kept per text and font, so char_x costs one look-up and
// a click finds its boundary by binary search. Every method first brings cursor and anchor into
// 0..length and onto character boundaries, since the window assigns the public fields.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "themes/themes.h"
#include "toolkit/srgb.h"
#include "toolkit/style.h"
#include "toolkit/widgets/text_selections.h"
#include "toolkit/widgets/widget_core.h"
#include "toolkit/widgets/widget_draw.h"
#include "winx11/x11_win32.h"

class GtkEntry : public WidgetCore {
 public:
  GtkEntry() { type_name = "GtkEntry"; }

  std::string placeholder;   // shown while text is empty
  int cursor = 0;            // insertion point, byte offset of a character boundary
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
  Srgb selection_color = visible_selection_colour(Srgb{180, 205, 245});
  Srgb placeholder_color = placeholder_colour(Srgb{150, 150, 150});
  Srgb disabled_text = theme_colour_or(&OvTheme::muted, Srgb{140, 140, 140});
  Srgb cursor_color = theme_colour_or(&OvTheme::fg, Srgb{20, 20, 20});
  std::function<void()> on_change;    // after an edit made by a key
  std::function<void()> on_activate;  // on Return or keypad Enter

  void draw();
  // Button 1 places the cursor and starts a drag (with Shift in state, extends the selection);
  // button 2 pastes PRIMARY at the press.
  bool on_button_press(int x, int y, int button, unsigned state = 0);
  // Called by the window only while dragging: the cursor follows, the anchor stays.
  bool on_motion(int x, int y);
  // Ends a drag of button 1; the selection it made becomes PRIMARY. True when it ended one.
  bool on_button_release(int x, int y, int button);
  // state holds the modifiers of the key event (ShiftMask, ControlMask).
  bool on_key(KeySym keysym, const char* typed, unsigned state = 0);
  // The digit and case filters applied and cut to max_length at a character boundary; cursor
  // and anchor at its end, scroll back to 0. Does not call on_change.
  void set_text(std::string s);
  // The selected bytes; empty without a selection.
  std::string selected_text() const;
  // Replaces the selection with the characters of text that the filters let in, up to the
  // maximum length, as typing them would, and calls on_change. Nothing while not editable.
  void paste(const std::string& text);
  // Width in pixels of the first min(n, length) bytes in the style font (8 pixels a byte
  // without one); 0 when n <= 0.
  int char_x(int n);
  void ensure_cursor_visible();

 private:
  // Widths of every prefix of the text in one font, its character boundaries, and whether the
  // widths at the boundaries never decrease.
  struct Prefixes {
    bool built = false;
    std::string text;
    XFontStruct* font = nullptr;
    Font fid = 0;
    int font_width = 0;       // max_bounds.width, which measures a font the layer does not know
    std::vector<int> widths;  // widths[i]: the first i bytes
    std::vector<int> chars;   // the character boundaries, 0 to the length
    bool ascending = true;
  };
  void clamp_offsets();
  const Prefixes& prefixes(const SStyle& style);
  int padding() const;
  int origin(const std::vector<int>& widths) const;
  int nearest_boundary(const Prefixes& p, int x) const;
  void place_cursor(int x);
  bool delete_selection();
  bool clipboard_key(KeySym keysym, unsigned state);
  bool move(KeySym keysym, unsigned state);
  bool edit(KeySym keysym, const char* typed);
  void insert_filtered(const std::string& text);
  bool exports_text() const { return !password || reveal; }
  void offer_primary();
  void draw_text(const SStyle& style, const Prefixes& p, int ox, int baseline);

  Prefixes prefixes_;
  xf::SelectionClient selections_;
};
