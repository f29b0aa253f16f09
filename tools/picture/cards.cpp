// The toolkit's controls drawn three times, in the flat look, under a light and under a dark
// theme: a look at what the drawing primitives make.
#include <string>

#include "toolkit/cache.h"
#include "toolkit/design.h"
#include "toolkit/drawing.h"
#include "toolkit/window_look.h"
#include "tools/picture/picture.h"

namespace {

// Three columns side by side make a sheet of 990 x 360 pixels.
constexpr int kColumn = 330, kWidth = 3 * kColumn, kHeight = 360;

struct Look {
  const char* title;
  const OvTheme* theme;  // null: the flat look
};

// Draws s with its baseline at y, not its top. A style without a font draws nothing.
void text(Display* display, Drawable d, GC gc, const SStyle& style, int x, int y,
          const std::string& s) {
  if (!style.font) return;
  XSetFont(display, gc, style.font->fid);
  XSetForeground(display, gc, style.text_pixel);
  XDrawString(display, d, gc, x, y, s.data(), int(s.size()));
}

// A button: its body and its label, centred and shortened to the body.
void button(Display* display, Drawable d, GC gc, SStyle style, int x0, int y0, int x1, int y1,
            const std::string& label, bool pressed) {
  // style is a copy, so the pressed colours stay with this button. Pixel and colour are swapped
  // together to keep them describing the same background.
  if (pressed) {
    style.bg_pixel = style.active_pixel;
    style.bg_color = style.active_color;
  }
  xf::draw_polished_control(display, d, gc, style, x0, y0, x1, y1);
  // Leaves 6 pixels free on either side: a 90-pixel button has 78 for its label, so "Delete
  // copies", 13 characters at 8 pixels or 104 in all, has to be shortened. The width is measured
  // afterwards, on the text really shown, or the centring would be off.
  const std::string shown = xf::fit_text(style, label, x1 - x0 - 12);
  const int w = XTextWidth(style.font, shown.data(), int(shown.size()));
  // Centres the font's full height in the body: the top would be (y0 + y1 - ascent - descent) / 2,
  // and adding the ascent gives the baseline. With y from 84 to 116, an ascent of 11 and a descent
  // of 2, it is 209 / 2 = 104.
  const int baseline = (y0 + y1 + style.font->ascent - style.font->descent) / 2;
  text(display, d, gc, style, (x0 + x1 - w) / 2, baseline, shown);
}

// Draws a box of 16 pixels with its top left corner at (x, y), an optional tick, and the label 24
// pixels to the right.
void check_box(Display* display, Drawable d, GC gc, const SStyle& style, int x, int y,
               const std::string& label, bool checked) {
  XSetForeground(display, gc, 0x00FFFFFF);
  xf::draw_shell(display, d, gc, style, {255, 255, 255}, true, 0.5, x, y, x + 16, y + 16, true);
  // The flag is read right after the shell is drawn; while it is unset, the square outline is
  // added here.
  if (!xf::shell_rounded_flag()) {
    XSetForeground(display, gc, style.border_pixel);
    XDrawRectangle(display, d, gc, x, y, 16, 16);
  }
  // The flag is shared state, so it is cleared before anything else is drawn.
  xf::shell_rounded_flag() = false;
  if (checked) {
    XSetForeground(display, gc, style.text_pixel);
    // Two strokes, down to the low point at (x + 7, y + 12) and up to the right. The GC serves the
    // whole sheet, so the line width goes back to 1 afterwards, or later outlines would come out
    // thick.
    XSetLineAttributes(display, gc, 2, LineSolid, CapRound, JoinRound);
    XDrawLine(display, d, gc, x + 4, y + 8, x + 7, y + 12);
    XDrawLine(display, d, gc, x + 7, y + 12, x + 12, y + 4);
    XSetLineAttributes(display, gc, 1, LineSolid, CapButt, JoinMiter);
  }
  text(display, d, gc, style, x + 24, y + 13, label);
}

void entry(Display* display, Drawable d, GC gc, const SStyle& style, int x0, int y0, int x1, int y1,
           const std::string& value) {
  xf::fill_rounded_rect(display, d, gc, style, x0, y0, x1, y1);
  xf::draw_rounded_outline(display, d, gc, style, x0, y0, x1, y1);
  // The text is inset by 10 pixels on both sides, hence the 20 taken off the width. For the entry
  // from 40 to 68 the baseline is (40 + 68 + 9) / 2 = 58.
  text(display, d, gc, style, x0 + 10, (y0 + y1 + 9) / 2, xf::fit_text(style, value, x1 - x0 - 20));
}

void draw_column(Display* display, Drawable d, GC gc, const Look& look, int left) {
  // The design is shared by all columns, so it returns to its defaults before this look's theme is
  // applied; otherwise settings of the previous column could carry over.
  xf::design_ref() = xf::Design{};
  ov_apply_design(look.theme);
  SStyle_Manager styles;
  styles.display = display;
  styles.window = d;
  styles.gc = gc;
  xf::add_window_styles(styles, look.theme);
  const SStyle normal = styles.resolve("default"), dark = styles.resolve("dark");
  // button() reads the font's metrics without a test, so a column whose default style has no font
  // is left unpainted.
  if (!normal.font) return;

  const Srgb bg = look.theme ? xf::srgb(look.theme->bg) : Srgb{240, 240, 240};
  // The backdrop is set to the colour that fills the column, before the first control is drawn on
  // it.
  xf::design_ref().backdrop = bg;
  XSetForeground(display, gc, xf::alloc_color_cached(display, 0, bg.r, bg.g, bg.b));
  XFillRectangle(display, d, gc, left, 0, kColumn, kHeight);
  text(display, d, gc, normal, left + 20, 24, look.title);

  const int x = left + 20;
  entry(display, d, gc, normal, x, 40, x + 290, 68, "/home/user/photos/2026/holidays/beach");
  button(display, d, gc, normal, x, 84, x + 90, 116, "Scan", false);
  button(display, d, gc, normal, x + 100, 84, x + 190, 116, "Plan", true);
  button(display, d, gc, normal, x + 200, 84, x + 290, 116, "Delete copies", false);
  check_box(display, d, gc, normal, x, 132, "JSON report", true);
  check_box(display, d, gc, normal, x + 150, 132, "Dry run", false);

  // A text view's panel with two lines in it, and a dark card below.
  xf::fill_rounded_rect(display, d, gc, normal, x, 164, x + 290, 264);
  xf::draw_rounded_outline(display, d, gc, normal, x, 164, x + 290, 264);
  text(display, d, gc, normal, x + 14, 190, "3 groups, 7 duplicate files");
  text(display, d, gc, normal, x + 14, 208, "   KEEP (newest): a/img_0042.jpg");
  button(display, d, gc, dark, x, 280, x + 140, 316, "Show mock", false);
  XSetForeground(display, gc, dark.bg_pixel);
  xf::draw_shell(display, d, gc, dark, dark.bg_color, true, 1.0, x + 160, 280, x + 290, 340, false);
}

void draw(Display* display, Pixmap sheet, GC gc) {
  const Look looks[] = {{"flat", nullptr},
                        {"github-light", ov_theme_find("github-light")},
                        {"dracula", ov_theme_find("dracula")}};
  // The columns start at 0, 330 and 660, and the loop's bound has to match the number of looks.
  for (int i = 0; i < 3; ++i) draw_column(display, sheet, gc, looks[i], i * kColumn);
}

}  // namespace

// A namespace-level const is local to its file by default in C++; the extern declaration in
// picture.h gives this one external linkage, so that include is needed for the picture tool to
// link.
const Picture kCardsPicture = {
    "cards", "entries, buttons, check boxes and panels from the drawing helpers",
    kWidth,  kHeight,
    32,      draw};
