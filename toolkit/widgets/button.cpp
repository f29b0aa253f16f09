#include "toolkit/widgets/button.h"

#include <string>

#include "toolkit/design.h"
#include "toolkit/drawing.h"
#include "toolkit/widgets/widget_draw.h"
#include "toolkit/widgets/widget_hit.h"

namespace {

// Halving that rounds toward minus infinity, as the text baseline needs for any height.
int floor_half(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

}  // namespace

void GtkButton::draw() {
  if (!visible) return;
  SStyle s = widget_style(*this);
  if (!enabled) use_text_colour(s, *this, disabled_text);
  if (pressed) {
    std::swap(s.bg_pixel, s.active_pixel);
    s.bg_color = s.active_color;
  }
  const int w = x1 - x0;
  const int h = y1 - y0;
  xf::draw_polished_control(display, window, gc, s, x0, y0, x1, y1);
  if (inner_frame) {
    const int fw = w - 2 <= 2 ? 0 : w - 2;
    const int fh = h - 2 <= 2 ? 0 : h - 2;
    XSetForeground(display, gc, s.border_pixel);
    XDrawRectangle(display, window, gc, x0 + 1, y0 + 1, fw, fh);
  }
  if (s.font && !text.empty()) {
    const int p = text_padding(s);
    const std::string shown = xf::fit_text(s, text, w - 2 * p);
    if (!shown.empty()) {
      XSetFont(display, gc, s.font->fid);
      XSetForeground(display, gc, s.text_pixel);
      const int spare = w - text_width(s, shown);
      // Centred, but never closer than the padding to the left edge.
      const int x = spare < 0 || spare / 2 < p ? x0 + p : x0 + spare / 2;
      const int baseline = y0 + floor_half(h + s.font->ascent - s.font->descent);
      XDrawString(display, window, gc, x, baseline, shown.c_str(), static_cast<int>(shown.size()));
    }
  }
  // A button too small for the ring gets none, rather than a ring four billion pixels wide.
  // Inside a card the ring keeps its distance from the round corners too.
  if (has_focus && w >= 6 && h >= 6) {
    if (xf::rounded_active() && s.valid) {
      const int radius = xf::polished_radius(s, x0, y0, x1, y1) - 3;
      xf::draw_focus_ring(display, window, gc, s, x0 + 3, y0 + 3, x1 - 3, y1 - 3, radius);
    } else {
      XSetForeground(display, gc, s.border_pixel);
      XDrawRectangle(display, window, gc, x0 + 3, y0 + 3, w - 6, h - 6);
    }
  }
  XFlush(display);
}

bool GtkButton::on_button_press(int x, int y, unsigned button) {
  if (!visible || !widget_contains(*this, x, y) || !enabled || button != 1) return false;
  has_focus = true;
  pressed = true;
  return true;
}

bool GtkButton::on_button_release(int x, int y, unsigned button) {
  if (!pressed || button != 1) return false;
  pressed = false;
  // A button disabled while held down ends the press without clicking.
  if (!visible || !enabled || !widget_contains(*this, x, y)) return true;
  if (on_click) on_click();
  return true;
}

bool GtkButton::on_key(unsigned long keysym, const char*) {
  if (!has_focus || !enabled || (keysym != XK_Return && keysym != XK_space)) return false;
  if (on_click) on_click();
  return true;
}
