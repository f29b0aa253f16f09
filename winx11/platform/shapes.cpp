// Lines, rectangles, curves and polygons. Each shape becomes a path: its interior is covered with
// the brush, its path with the pen, and the union is painted once through the clip.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "winx11/platform/raster.h"
#include "winx11/platform/raster_internal.h"

namespace platform {

using detail::Coverage;
using detail::PointF;

namespace {

Point rounded(PointF p) { return {int(std::lround(p.x)), int(std::lround(p.y))}; }

Rect bounds_of(const std::vector<PointF>& path, double margin) {
  double l = path[0].x, t = path[0].y, r = l, b = t;
  for (const PointF& p : path) {
    l = std::min(l, p.x);
    r = std::max(r, p.x);
    t = std::min(t, p.y);
    b = std::max(b, p.y);
  }
  // Far beyond any surface, so the box still covers every pixel the path can touch.
  static constexpr double kFar = 1 << 30;
  auto edge = [](double v) { return int(std::clamp(v, -kFar, kFar)); };
  return Rect{edge(std::floor(l - margin)), edge(std::floor(t - margin)),
              edge(std::ceil(r + margin) + 1), edge(std::ceil(b + margin) + 1)};
}

// Paints the path with the pen and, when fill is set and a brush is selected, its interior
// with the brush. A cosmetic open path leaves out its last point unless include_end is set.
void draw_path(Surface& s, const std::vector<PointF>& path, bool closed, bool fill,
               bool include_end) {
  if (path.empty()) return;
  const Pen& pen = s.state.pen;
  // Room for the widest piece a geometric pen adds: a miter tip within the miter limit.
  double margin = pen.geometric ? pen.width * 5.0 + 2 : 1;
  Rect area = intersect(bounds_of(path, margin), detail::drawable_area(s));
  if (area.empty()) return;
  Coverage c(area);
  if (fill && !s.state.brush.null) detail::cover_polygon(c, path, detail::kBrushCell);
  if (pen.geometric) {
    detail::cover_stroke(c, path, closed, pen);
  } else {
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
      detail::cover_line(c, rounded(path[i]), rounded(path[i + 1]), false, detail::kPenCell);
    if (closed) {
      // A closed path passes through its first point, even when it has shrunk to that point.
      detail::cover_line(c, rounded(path.back()), rounded(path.front()), true, detail::kPenCell);
    }
    if (!closed && include_end) {
      Point end = rounded(path.back());
      c.mark(end.x, end.y, detail::kPenCell);
    }
  }
  detail::paint_coverage(s, c);
}

std::vector<PointF> to_path(const std::vector<Point>& points) {
  std::vector<PointF> path;
  path.reserve(points.size());
  for (const Point& p : points) path.push_back({double(p.x), double(p.y)});
  return path;
}

// The ellipse that a bounding box holds: it runs through the centres of the box's outer pixels.
struct EllipseGeometry {
  double cx, cy, rx, ry;
};

EllipseGeometry ellipse_in(const Rect& box) {
  return {(box.left + box.right - 1) / 2.0, (box.top + box.bottom - 1) / 2.0,
          (box.right - 1 - box.left) / 2.0, (box.bottom - 1 - box.top) / 2.0};
}

Rect normalised(const Rect& box) {
  return Rect{std::min(box.left, box.right), std::min(box.top, box.bottom),
              std::max(box.left, box.right), std::max(box.top, box.bottom)};
}

// The ellipse parameter where the ray from the centre through a radial point meets the curve.
double parameter_of(const EllipseGeometry& e, Point radial) {
  double phi = std::atan2(e.cy - radial.y, radial.x - e.cx);
  return std::atan2(e.rx * std::sin(phi), e.ry * std::cos(phi));
}

// Points along the curve from parameter t0, counter-clockwise on screen, about a pixel apart.
std::vector<PointF> curve(const EllipseGeometry& e, double t0, double sweep, bool with_end) {
  // Beyond this the curve is far larger than any surface and a coarser polygon serves.
  constexpr double kMaxSteps = 1 << 16;
  int steps = int(std::clamp(std::ceil(sweep * std::max({e.rx, e.ry, 1.0})), 8.0, kMaxSteps));
  std::vector<PointF> points;
  for (int i = 0; i < steps + (with_end ? 1 : 0); ++i) {
    double t = t0 + sweep * i / steps;
    points.push_back({e.cx + e.rx * std::cos(t), e.cy - e.ry * std::sin(t)});
  }
  return points;
}

// The counter-clockwise sweep from start to end; equal directions mean the whole ellipse.
double sweep_between(double t0, double t1) {
  constexpr double full = 2 * std::numbers::pi;
  double sweep = std::fmod(t1 - t0, full);
  if (sweep <= 0) sweep += full;
  return sweep;
}

enum class ArcShape { open, pie, chord };

void draw_arc_shape(Surface& s, const Rect& raw_box, Point start, Point end, ArcShape shape) {
  Rect box = normalised(raw_box);
  if (box.empty()) return;
  EllipseGeometry e = ellipse_in(box);
  double t0 = parameter_of(e, start);
  std::vector<PointF> path = curve(e, t0, sweep_between(t0, parameter_of(e, end)), true);
  if (shape == ArcShape::open) {
    draw_path(s, path, false, false, true);
    return;
  }
  if (shape == ArcShape::pie) path.insert(path.begin(), PointF{e.cx, e.cy});
  draw_path(s, path, true, true, false);
}

}  // namespace

void move_to(Surface& s, int x, int y) { s.state.current = {x, y}; }

void line_to(Surface& s, int x, int y) {
  draw_path(s, to_path({s.state.current, {x, y}}), false, false, false);
  s.state.current = {x, y};
}

void polyline(Surface& s, const std::vector<Point>& points) {
  if (points.size() < 2) return;
  draw_path(s, to_path(points), false, false, false);
}

void rectangle(Surface& s, const Rect& raw_box) {
  Rect box = normalised(raw_box);
  if (box.empty()) return;
  int r = box.right - 1, b = box.bottom - 1;
  draw_path(s, to_path({{box.left, box.top}, {r, box.top}, {r, b}, {box.left, b}}), true, true,
            false);
}

void ellipse(Surface& s, const Rect& raw_box) {
  Rect box = normalised(raw_box);
  if (box.empty()) return;
  draw_path(s, curve(ellipse_in(box), 0, 2 * std::numbers::pi, false), true, true, false);
}

void arc(Surface& s, const Rect& box, Point start, Point end) {
  draw_arc_shape(s, box, start, end, ArcShape::open);
}

void pie(Surface& s, const Rect& box, Point start, Point end) {
  draw_arc_shape(s, box, start, end, ArcShape::pie);
}

void chord(Surface& s, const Rect& box, Point start, Point end) {
  draw_arc_shape(s, box, start, end, ArcShape::chord);
}

void polygon(Surface& s, const std::vector<Point>& points) {
  if (points.size() < 2) return;
  draw_path(s, to_path(points), true, true, false);
}

}  // namespace platform
