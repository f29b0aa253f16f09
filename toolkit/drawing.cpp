// The two looks of every background: a card while the design is on and the style valid, else
// (and whenever the card cannot be drawn) filled rectangles and pie slices of Xlib.
#include "toolkit/drawing.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "toolkit/design.h"

namespace xf {

namespace {

constexpr int kQuarter = 90 * 64;  // Xlib angles are in 64ths of a degree

int shade(double v) { return int(std::lround(v)); }

int font_height(const SStyle& style) {
  return style.font ? style.font->ascent + style.font->descent : 0;
}

// to - from without wrapping: beyond the int range it saturates (the card then declines).
int extent(int from, int to) {
  return int(std::clamp<long long>((long long)to - from, INT_MIN, INT_MAX));
}

bool cards_allowed(const SStyle& style) { return rounded_active() && style.valid; }

// The sizes of a rectangle, or false when one of them is negative: such a shape is not drawn,
// instead of reaching the unsigned Xlib sizes as some four billion pixels.
bool flat_size(int x0, int y0, int x1, int y1, unsigned& w, unsigned& h) {
  const long long lw = (long long)x1 - x0, lh = (long long)y1 - y0;
  if (lw < 0 || lh < 0) return false;
  w = unsigned(lw);
  h = unsigned(lh);
  return true;
}

// The flat look draws corners only when two of them fit along the shorter side.
bool corners_fit(int rr, unsigned w, unsigned h) {
  return rr > 0 && 2ull * unsigned(rr) < std::min(w, h);
}

// The four corner boxes of size 2rr, each with the start angle of its quarter.
struct Corner {
  int x, y, angle;
};

void corners(int x0, int y0, int x1, int y1, int rr, Corner out[4]) {
  const int d = 2 * rr;
  out[0] = {x0, y0, 1 * kQuarter};
  out[1] = {x1 - d, y0, 0};
  out[2] = {x1 - d, y1 - d, 3 * kQuarter};
  out[3] = {x0, y1 - d, 2 * kQuarter};
}

void fill_flat(Display* display, Drawable d, GC gc, const SStyle& style, int x0, int y0, int x1,
               int y1) {
  unsigned w, h;
  if (!flat_size(x0, y0, x1, y1, w, h)) return;
  XSetForeground(display, gc, style.bg_pixel);
  const int rr = style.radius;
  if (!corners_fit(rr, w, h)) {
    XFillRectangle(display, d, gc, x0, y0, w, h);
    return;
  }
  const unsigned d2 = 2 * unsigned(rr);
  XFillRectangle(display, d, gc, x0 + rr, y0, w - d2, h);
  XFillRectangle(display, d, gc, x0, y0 + rr, w, h - d2);
  Corner c[4];
  corners(x0, y0, x1, y1, rr, c);
  for (const Corner& k : c) XFillArc(display, d, gc, k.x, k.y, d2, d2, k.angle, kQuarter);
}

// Lines and quarter arcs of radius rr in the border pixel and line width of the style, or a
// plain rectangle without corners.
void trace_outline(Display* display, Drawable d, GC gc, const SStyle& style, int x0, int y0, int x1,
                   int y1, int rr, bool with_corners) {
  unsigned w, h;
  if (!flat_size(x0, y0, x1, y1, w, h)) return;
  XSetForeground(display, gc, style.border_pixel);
  XGCValues values{};
  values.line_width = style.line_width;
  XChangeGC(display, gc, GCLineWidth, &values);
  if (!with_corners) {
    XDrawRectangle(display, d, gc, x0, y0, w, h);
    return;
  }
  XDrawLine(display, d, gc, x0 + rr, y0, x1 - rr, y0);
  XDrawLine(display, d, gc, x1, y0 + rr, x1, y1 - rr);
  XDrawLine(display, d, gc, x0, y0 + rr, x0, y1 - rr);
  XDrawLine(display, d, gc, x0 + rr, y1, x1 - rr, y1);
  const unsigned d2 = 2 * unsigned(rr);
  Corner c[4];
  corners(x0, y0, x1, y1, rr, c);
  for (const Corner& k : c) XDrawArc(display, d, gc, k.x, k.y, d2, d2, k.angle, kQuarter);
}

// The outline's drawing, without the check against the last fill. Where the fill was a plain
// rectangle, so is its outline: lines of a radius that does not fit would run backwards and the
// arcs would stand outside the box.
void outline_flat(Display* display, Drawable d, GC gc, const SStyle& style, int x0, int y0, int x1,
                  int y1) {
  unsigned w, h;
  if (!flat_size(x0, y0, x1, y1, w, h)) return;
  trace_outline(display, d, gc, style, x0, y0, x1, y1, style.radius,
                corners_fit(style.radius, w, h));
}

void fill_plain(Display* display, Drawable d, GC gc, int x0, int y0, int x1, int y1) {
  unsigned w, h;
  if (flat_size(x0, y0, x1, y1, w, h)) XFillRectangle(display, d, gc, x0, y0, w, h);
}

}  // namespace

Srgb lighten(const Srgb& c) {
  const double f = design_ref().lighten;
  return {shade(c.r + (255 - c.r) * f), shade(c.g + (255 - c.g) * f), shade(c.b + (255 - c.b) * f)};
}

Srgb darken(const Srgb& c, double f) {
  return {shade(c.r - c.r * f), shade(c.g - c.g * f), shade(c.b - c.b * f)};
}

RoundedFill& rounded_fill_rect() {
  static RoundedFill fill;
  return fill;
}

bool& shell_rounded_flag() {
  static bool flag = false;
  return flag;
}

void fill_rounded_rect(Display* display, Drawable d, GC gc, const SStyle& style, int x0, int y0,
                       int x1, int y1) {
  RoundedFill& last = rounded_fill_rect();
  if (cards_allowed(style)) {
    const int radius = radius_for(extent(x0, x1), extent(y0, y1), font_height(style));
    if (draw_card(display, d, gc, x0, y0, x1, y1, radius, lighten(style.bg_color),
                  darken(style.bg_color, design_ref().darken), style.border_color, 0.5, nullptr)) {
      last = {true, x0, y0, x1, y1};
      return;
    }
  }
  last = {false, x0, y0, x1, y1};
  fill_flat(display, d, gc, style, x0, y0, x1, y1);
}

void fill_focused_rect(Display* display, Drawable d, GC gc, const SStyle& style, int x0, int y0,
                       int x1, int y1) {
  constexpr int kRing = 2;
  rounded_fill_rect().valid = false;
  if (cards_allowed(style)) {
    const int radius = radius_for(extent(x0, x1), extent(y0, y1), font_height(style));
    const Srgb ring = style.border_color;
    if (draw_card(display, d, gc, x0, y0, x1, y1, radius, ring, ring, ring, 0.5, nullptr) &&
        draw_card(display, d, gc, x0 + kRing, y0 + kRing, x1 - kRing, y1 - kRing, radius - kRing,
                  lighten(style.bg_color), darken(style.bg_color, design_ref().darken), ring, 0.0,
                  nullptr))
      return;
  }
  fill_flat(display, d, gc, style, x0, y0, x1, y1);
  // A 2-pixel line covers the pixel before its path too: one in from the top and left, the ring
  // covers the box from x0 to x1 as the 1-pixel outline does, and nothing outside it.
  SStyle outline = style;
  outline.line_width = kRing;
  outline_flat(display, d, gc, outline, x0 + 1, y0 + 1, x1, y1);
}

void draw_rounded_outline(Display* display, Drawable d, GC gc, const SStyle& style, int x0, int y0,
                          int x1, int y1) {
  RoundedFill& last = rounded_fill_rect();
  const bool over_card =
      last.valid && last.x0 == x0 && last.y0 == y0 && last.x1 == x1 && last.y1 == y1;
  last.valid = false;
  if (over_card && style.line_width < 2) return;
  outline_flat(display, d, gc, style, x0, y0, x1, y1);
}

void draw_focus_ring(Display* display, Drawable d, GC gc, const SStyle& style, int x0, int y0,
                     int x1, int y1, int radius) {
  unsigned w, h;
  if (!flat_size(x0, y0, x1, y1, w, h)) return;
  const int rr = int(std::min<long long>(std::max(radius, 0), std::min(w, h) / 2));
  trace_outline(display, d, gc, style, x0, y0, x1, y1, rr, rr > 0);
}

int polished_radius(const SStyle& style, int x0, int y0, int x1, int y1) {
  const Design& design = design_ref();
  const int p = shade(std::min(std::max(design.base_radius, font_height(style)), 40) *
                      design.radius_scale_small);
  const long long half = std::min((long long)x1 - x0, (long long)y1 - y0) / 2;
  return half >= p ? p : int(std::max(half, 0LL));
}

void draw_polished_control(Display* display, Drawable d, GC gc, const SStyle& style, int x0, int y0,
                           int x1, int y1) {
  if (cards_allowed(style)) {
    const Design& design = design_ref();
    const int radius = polished_radius(style, x0, y0, x1, y1);
    if (draw_card(display, d, gc, x0, y0, x1, y1, radius, lighten(style.bg_color),
                  darken(style.bg_color, design.darken), style.border_color, 1.0, nullptr))
      return;
  }
  fill_rounded_rect(display, d, gc, style, x0, y0, x1, y1);
  draw_rounded_outline(display, d, gc, style, x0, y0, x1, y1);
}

void draw_shell(Display* display, Drawable d, GC gc, const SStyle& style, Srgb fill, bool use_card,
                double shadow_scale, int x0, int y0, int x1, int y1, bool adapt_white,
                int max_radius) {
  bool& flag = shell_rounded_flag();
  flag = false;
  if (!rounded_active()) {
    fill_plain(display, d, gc, x0, y0, x1, y1);
    return;
  }
  const bool white = fill.r == 255 && fill.g == 255 && fill.b == 255;
  if (adapt_white && use_card && style.valid && white) fill = style.bg_color;
  if (use_card) {
    const Srgb border = style.valid ? style.border_color : darken(fill, 0.22);
    const int radius =
        std::min(radius_for(extent(x0, x1), extent(y0, y1), font_height(style)), max_radius);
    if (draw_card(display, d, gc, x0, y0, x1, y1, radius, lighten(fill),
                  darken(fill, design_ref().darken), border, shadow_scale, nullptr)) {
      flag = true;
      return;
    }
  }
  fill_plain(display, d, gc, x0, y0, x1, y1);
}

}  // namespace xf
