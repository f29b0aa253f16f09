// The buttons, check buttons and labels in every state, in the flat look and under a light and a
// dark theme, one panel each.
#include <string>

#include "toolkit/cache.h"
#include "toolkit/design.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/check_button.h"
#include "toolkit/widgets/label.h"
#include "toolkit/window_look.h"
#include "tools/picture/picture.h"

namespace {

constexpr int kWidth = 760;
constexpr int kPanel = 180;  // height of one look's panel

// The target of one panel's widgets. The pointers are borrowed, so the styles must outlive the
// drawing calls.
struct Canvas {
  Display* display;
  Pixmap pixmap;
  GC gc;
  SStyle_Manager* styles;
  int top;  // of the panel being drawn

  // Takes coordinates relative to the panel and adds top to the vertical ones: a widget at 60 to
  // 92 in the second panel lands at 240 to 272 on the sheet.
  void place(WidgetCore& w, int x0, int y0, int x1, int y1, const char* text) const {
    place_widget(w, {display, 0, pixmap, gc, styles}, x0, top + y0, x1, top + y1);
    w.text = text;
  }
};

void draw_buttons(const Canvas& c) {
  // One row a button. The states are mostly shown one at a time, so that a change in the drawing
  // of one can be told from the others; the last row ends at 690, inside the 760 pixels of the
  // panel.
  struct Row {
    int x, w;
    const char* text;
    bool pressed, focus, enabled, inner_frame;
  } rows[] = {
      {20, 120, "Scan", false, false, true, false},
      {150, 120, "Plan (pressed)", true, false, true, false},
      {280, 160, "Delete copies", false, true, true, false},
      {450, 150, "Run selftest", false, false, false, false},
      {610, 80, "Show mock", false, false, true, true},
  };
  for (const Row& r : rows) {
    // A new button for each row, so no state carries over from the one before. The state is set
    // before draw(), which has to see it.
    GtkButton b;
    c.place(b, r.x, 14, r.x + r.w, 48, r.text);
    b.pressed = r.pressed;
    b.has_focus = r.focus;
    b.enabled = r.enabled;
    b.inner_frame = r.inner_frame;
    b.draw();
  }
}

void draw_check_buttons(const Canvas& c) {
  // The inconsistent row has active set as well, which shows how the two flags combine. The
  // disabled row is also active, so its mark is drawn in the disabled state too.
  struct Row {
    int x, w;
    const char* text;
    bool active, inconsistent, enabled, focus;
    int indicator_pos;
  } rows[] = {
      {20, 130, "checked", true, false, true, false, 0},
      {160, 130, "unchecked", false, false, true, false, 0},
      {300, 130, "inconsistent", true, true, true, false, 0},
      {440, 130, "disabled", true, false, false, false, 0},
      {580, 160, "box right, focus", true, false, true, true, 1},
  };
  for (const Row& r : rows) {
    GtkCheckButton b;
    c.place(b, r.x, 60, r.x + r.w, 92, r.text);
    b.active = r.active;
    b.inconsistent = r.inconsistent;
    b.enabled = r.enabled;
    b.has_focus = r.focus;
    // 0 in the first four rows; 1 is the case whose text says the box is on the right.
    b.indicator_pos = r.indicator_pos;
    b.draw();
  }
}

void draw_labels(const Canvas& c, const char* title) {
  // Sits in the left part of the panel and names the look; halign is left at the label's default.
  GtkLabel name;
  c.place(name, 20, 104, 250, 126, title);
  name.draw();
  GtkLabel centred;
  c.place(centred, 260, 104, 480, 126, "centred, selected");
  // halign is a fraction of the free space: 0.5 centres the text, and 1 further down pushes it to
  // the right edge.
  centred.halign = 0.5;
  centred.selectable = true;
  centred.sel_start = 10;
  // 17 is the length of the text, so the selection runs up to its end.
  centred.sel_end = 17;
  centred.draw();
  GtkLabel right;
  c.place(right, 490, 104, 740, 126, "right aligned, disabled");
  right.halign = 1;
  right.enabled = false;
  right.draw();
  GtkLabel wrapped;
  c.place(wrapped, 20, 130, 250, 176, "wrapped at blanks into lines that fit the width");
  // The 47 characters take 376 pixels at 8 each, while the box is 230 wide, so at least two lines
  // are needed. The box is 46 pixels high to make room for them, and valign 0 starts them at its
  // top.
  wrapped.wrap = true;
  wrapped.valign = 0;
  wrapped.draw();
  GtkLabel mnemonic;
  c.place(mnemonic, 260, 130, 740, 152, "&Mnemonics: \"a&&&&b&&c&&\" shows \"a&&bc\"");
  mnemonic.draw();
}

// One panel: the theme (null: none) chosen and its design applied, as the option parser would.
void draw_panel(Display* display, Pixmap pixmap, GC gc, int top, const OvTheme* theme,
                const char* title) {
  // Theme and design are shared state left over from the previous panel. The design is reset
  // before the theme is applied, so that a theme cannot inherit settings from another, and all
  // this comes before the first widget is drawn.
  ov_theme_active_ref() = theme;
  xf::design_ref() = xf::Design{};
  ov_apply_design(theme);
  // White without a theme, in line with the white pixel that window_background returns in that
  // case.
  const Srgb bg = theme ? xf::srgb(theme->bg) : Srgb{255, 255, 255};
  XSetForeground(display, gc, xf::alloc_color_cached(display, 0, bg.r, bg.g, bg.b));
  // Fills this panel's strip alone; the panels above it are already drawn.
  XFillRectangle(display, pixmap, gc, 0, top, kWidth, kPanel);
  SStyle_Manager styles;
  styles.display = display;
  styles.window = pixmap;
  styles.gc = gc;
  xf::add_window_styles(styles, theme);
  // Borrows the local styles, which live until the panel is done.
  const Canvas c{display, pixmap, gc, &styles, top};
  draw_buttons(c);
  draw_check_buttons(c);
  draw_labels(c, title);
}

void draw(Display* display, Pixmap pixmap, GC gc) {
  struct Look {
    const char* theme;
    const char* title;
  };
  const Look looks[] = {{nullptr, "flat, no theme"},
                        {"github-light", "github-light"},
                        {"github-dark", "github-dark"}};
  for (int i = 0; i < 3; ++i) {
    // A null name means no theme and skips the lookup.
    const OvTheme* theme = looks[i].theme ? ov_theme_find(looks[i].theme) : nullptr;
    draw_panel(display, pixmap, gc, i * kPanel, theme, looks[i].title);
  }
}

}  // namespace

// The height has room for three panels, 540 pixels, and must grow with the list of looks in
// draw().
const Picture kWidgetsPicture = {
    "widgets", "buttons, check buttons and labels in every state", kWidth, kPanel * 3, 24, draw};
