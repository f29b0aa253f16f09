// The drawing primitives: points, lines, rectangles, arcs and polygons, each bracketed by
// apply_gc and its undo, drawing into the drawable's pixel store only.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "winx11/x11_internal.h"

namespace winx11 {

namespace {

platform::Rect box_of(int x, int y, unsigned width, unsigned height, int extra) {
  return {clamp_coord(x), clamp_coord(y), clamp_coord(x + (long long)width + extra),
          clamp_coord(y + (long long)height + extra)};
}

// Runs draw(surface, gc) for a drawable with pixels and an available GC, inside apply_gc.
// Returns 1 when it drew, else 0.
template <class Draw>
int with_target(Drawable d, GC gc_arg, bool outline, Draw draw) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  DrawableImpl* drawable = find_drawable(d);
  _XGC* gc = gc_or_default(gc_arg);
  if (!drawable || !drawable->surface || !gc) return 0;
  Applied applied = apply_gc(*drawable, *gc, outline);
  draw(*drawable->surface, *gc);
  return 1;
}

// The absolute points of a point list; CoordModePrevious makes each point after the first
// relative to the one before.
std::vector<platform::Point> absolute_points(const XPoint* points, int n, int mode) {
  std::vector<platform::Point> out;
  for (int i = 0; i < n; ++i) {
    platform::Point p{points[i].x, points[i].y};
    if (mode == CoordModePrevious && i > 0) p = {out.back().x + p.x, out.back().y + p.y};
    out.push_back(p);
  }
  return out;
}

long nearest(double v) { return std::lround(v); }  // halves go away from zero

// Strokes a line and adds its end point, which the platform leaves out, unless the stroke has
// already painted it (a wide pen's cap, a path that comes back to its end): a second coat would
// undo GXxor or GXinvert. A pixel the stroke left unchanged may be painted again harmlessly.
template <class Stroke>
void stroke_with_end(platform::Surface& s, platform::Point end, std::uint32_t colour,
                     Stroke stroke) {
  const bool inside = end.x >= 0 && end.y >= 0 && end.x < s.width && end.y < s.height;
  const std::uint32_t* at =
      inside ? &s.pixels[std::size_t(end.y) * std::size_t(s.width) + std::size_t(end.x)] : nullptr;
  const std::uint32_t before = at ? *at : 0;
  stroke();
  if (at && *at == before) platform::set_pixel(s, end.x, end.y, colour);
}

}  // namespace

void arc_points(int x, int y, int width, int height, int angle1, int angle2, platform::Point& start,
                platform::Point& end) {
  const double rx = width * 0.5, ry = height * 0.5, cx = x + rx, cy = y + ry;
  const double a = angle1 * (1.0 / 64) * std::numbers::pi / 180;
  const int sum = int(std::uint32_t(angle1) + std::uint32_t(angle2));  // wraps as 32-bit ints do
  const double b = sum * (1.0 / 64) * std::numbers::pi / 180;
  start = {int(nearest(std::cos(a) * rx + cx)), int(nearest(cy - std::sin(a) * ry))};
  end = {int(nearest(std::cos(b) * rx + cx)), int(nearest(cy - std::sin(b) * ry))};
  // Equal points would make the platform draw the whole ellipse.
  if (end.x == start.x && end.y == start.y && angle2 != 0) end.x += 1;
}

}  // namespace winx11

using namespace winx11;

int XDrawPoint(Display*, Drawable d, GC gc, int x, int y) {
  return with_target(d, gc, false, [&](platform::Surface& s, const _XGC& g) {
    platform::set_pixel(s, x, y, g.foreground);
  });
}

int XDrawPoints(Display* display, Drawable d, GC gc, XPoint* points, int n, int mode) {
  if (!points) return 1;
  for (const platform::Point& p : absolute_points(points, n, mode))
    XDrawPoint(display, d, gc, p.x, p.y);
  return 1;
}

int XDrawLine(Display*, Drawable d, GC gc, int x1, int y1, int x2, int y2) {
  return with_target(d, gc, false, [&](platform::Surface& s, const _XGC& g) {
    stroke_with_end(s, {x2, y2}, g.foreground, [&] {
      platform::move_to(s, x1, y1);
      platform::line_to(s, x2, y2);
    });
  });
}

int XDrawLines(Display*, Drawable d, GC gc, XPoint* points, int n, int mode) {
  if (!points || n < 2) return 0;
  std::vector<platform::Point> path = absolute_points(points, n, mode);
  return with_target(d, gc, false, [&](platform::Surface& s, const _XGC& g) {
    stroke_with_end(s, path.back(), g.foreground, [&] { platform::polyline(s, path); });
  });
}

int XDrawRectangle(Display*, Drawable d, GC gc, int x, int y, unsigned width, unsigned height) {
  return with_target(d, gc, true, [&](platform::Surface& s, const _XGC&) {
    platform::rectangle(s, box_of(x, y, width, height, 1));
  });
}

int XDrawRectangles(Display* display, Drawable d, GC gc, XRectangle* rectangles, int n) {
  for (int i = 0; rectangles && i < n; ++i) {
    const XRectangle& r = rectangles[i];
    XDrawRectangle(display, d, gc, r.x, r.y, r.width, r.height);
  }
  return 1;
}

int XFillRectangle(Display*, Drawable d, GC gc, int x, int y, unsigned width, unsigned height) {
  return with_target(d, gc, false, [&](platform::Surface& s, const _XGC& g) {
    platform::fill_rect(s, box_of(x, y, width, height, 0), g.foreground);
  });
}

int XFillRectangles(Display* display, Drawable d, GC gc, XRectangle* rectangles, int n) {
  for (int i = 0; rectangles && i < n; ++i) {
    const XRectangle& r = rectangles[i];
    XFillRectangle(display, d, gc, r.x, r.y, r.width, r.height);
  }
  return 1;
}

namespace {

constexpr int kFullCircle = 360 * 64;

enum class ArcFill { none, pie, chord };

void draw_x_arc(platform::Surface& s, int x, int y, unsigned width, unsigned height, int angle1,
                int angle2, ArcFill fill) {
  const platform::Rect box = box_of(x, y, width, height, 1);
  if (std::abs((long long)angle2) >= kFullCircle) {
    platform::ellipse(s, box);
    return;
  }
  platform::Point start, end;
  // From the box as drawn: clamping may have moved its corner, and the radial points must lie on
  // the ellipse the platform draws.
  arc_points(box.left, box.top, box.right - 1 - box.left, box.bottom - 1 - box.top, angle1, angle2,
             start, end);
  if (angle2 < 0) std::swap(start, end);  // the platform sweeps counter-clockwise only
  switch (fill) {
    case ArcFill::none: platform::arc(s, box, start, end); return;
    case ArcFill::pie: platform::pie(s, box, start, end); return;
    case ArcFill::chord: platform::chord(s, box, start, end); return;
  }
}

}  // namespace

int XDrawArc(Display*, Drawable d, GC gc, int x, int y, unsigned width, unsigned height, int angle1,
             int angle2) {
  return with_target(d, gc, true, [&](platform::Surface& s, const _XGC&) {
    draw_x_arc(s, x, y, width, height, angle1, angle2, ArcFill::none);
  });
}

int XFillArc(Display*, Drawable d, GC gc, int x, int y, unsigned width, unsigned height, int angle1,
             int angle2) {
  return with_target(d, gc, false, [&](platform::Surface& s, const _XGC& g) {
    draw_x_arc(s, x, y, width, height, angle1, angle2,
               g.arc_mode == ArcChord ? ArcFill::chord : ArcFill::pie);
  });
}

int XFillPolygon(Display*, Drawable d, GC gc, XPoint* points, int n, int, int mode) {
  if (!points || n < 3) return 0;
  std::vector<platform::Point> path = absolute_points(points, n, mode);
  return with_target(d, gc, false,
                     [&](platform::Surface& s, const _XGC&) { platform::polygon(s, path); });
}
