#include "toolkit/widgets/check_button.h"

#include "toolkit/cache.h"
#include "toolkit/design.h"
#include "toolkit/drawing.h"
#include "toolkit/widgets/widget_hit.h"

namespace {

constexpr int kBox = 15;  // side of the box, pixels
// Round corners, yet a square: a round box reads as a radio button.
constexpr int kBoxRadius = kBox / 4;

void set_line_width(Display* display, GC gc, int width) {
  XGCValues values{};
  values.line_width = width;
  XChangeGC(display, gc, GCLineWidth, &values);
}

// Every toggle clears the dash, then tells on_toggled the new value and then on_click.
void toggle(GtkCheckButton& b) {
  b.inconsistent = false;
  b.active = !b.active;
  if (b.on_toggled) b.on_toggled(b.active);
  if (b.on_click) b.on_click();
}

}  // namespace

void GtkCheckButton::draw() {
  if (!visible) return;
  SStyle s = widget_style(*this);
  if (!enabled) use_text_colour(s, *this, disabled_text);
  const int h = y1 - y0;
  const int bx = indicator_pos == 1 ? x1 - 17 : x0 + 2;
  const int label_x = indicator_pos == 1 ? x0 + 2 : x0 + 23;
  const int by = y0 + (h - kBox) / 2;

  XSetForeground(display, gc,
                 xf::alloc_color_cached(display, screen, box_color.r, box_color.g, box_color.b));
  xf::draw_shell(display, window, gc, s, box_color, true, 0.0, bx, by, bx + kBox, by + kBox, true,
                 kBoxRadius);
  XSetForeground(display, gc, s.border_pixel);
  set_line_width(display, gc, 1);
  // A card brings its own outline.
  if (xf::shell_rounded_flag()) {
    xf::shell_rounded_flag() = false;
  } else {
    XDrawRectangle(display, window, gc, bx, by, kBox, kBox);
  }

  const int my = (2 * by + kBox) / 2;
  if (inconsistent || active) {
    XSetForeground(display, gc, s.text_pixel);
    set_line_width(display, gc, 2);
    if (inconsistent) {
      XDrawLine(display, window, gc, bx + 3, my, bx + 12, my);
    } else {
      const int cx = (2 * bx + kBox) / 2;
      XDrawLine(display, window, gc, cx - 5, my, cx - 1, my + 5);
      XDrawLine(display, window, gc, cx - 1, my + 5, cx + 5, my - 5);
    }
    set_line_width(display, gc, 1);
  }

  if (s.font && !text.empty()) {
    XSetFont(display, gc, s.font->fid);
    XSetForeground(display, gc, s.text_pixel);
    XDrawString(display, window, gc, label_x, y0 + (h + s.font->ascent - s.font->descent) / 2,
                text.c_str(), static_cast<int>(text.size()));
  }
  // Under the rounded design the ring takes the corners of the entries beside it.
  if (has_focus) {
    XSetForeground(display, gc, s.border_pixel);
    if (xf::rounded_active()) {
      xf::draw_focus_ring(display, window, gc, s, x0, y0, x1, y1,
                          xf::radius_for(x1 - x0, y1 - y0, font_height(s)));
    } else {
      xf::draw_rounded_outline(display, window, gc, s, x0, y0, x1, y1);
    }
  }
  XFlush(display);
}

bool GtkCheckButton::on_button_press(int x, int y, unsigned button) {
  if (!visible || !widget_contains(*this, x, y) || !enabled || button != 1) return false;
  has_focus = true;
  pressed = true;
  return true;
}

bool GtkCheckButton::on_button_release(int x, int y, unsigned button) {
  if (!pressed) return false;
  if (button != 1) return true;
  pressed = false;
  // A check button disabled while held down ends the press without toggling.
  if (!visible || !enabled || !widget_contains(*this, x, y)) return true;
  toggle(*this);
  return true;
}

bool GtkCheckButton::on_key(unsigned long keysym, const char*) {
  if (!has_focus || !enabled || (keysym != XK_Return && keysym != XK_space)) return false;
  toggle(*this);
  return true;
}

void GtkCheckButton::set_active(bool v) {
  if (active == v) return;
  active = v;
  inconsistent = false;
  if (on_toggled) on_toggled(v);
}
