// Scan conversion into coverage masks: polygons by pixel centre (even-odd), one-pixel lines by
// Bresenham, and geometric pens as unions of convex pieces (segments, caps, joins).
#include <algorithm>
#include <cmath>

#include "winx11/platform/raster_internal.h"

namespace platform::detail {

void cover_polygon(Coverage& c, const std::vector<PointF>& points, std::uint8_t value) {
  if (points.size() < 3 || c.box.empty()) return;
  double min_y = points[0].y, max_y = points[0].y;
  for (const PointF& p : points) {
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  int top = std::max(c.box.top, int(std::ceil(min_y)));
  int bottom = std::min(c.box.bottom, int(std::ceil(max_y)));
  std::vector<double> crossings;
  for (int y = top; y < bottom; ++y) {
    crossings.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
      const PointF& a = points[i];
      const PointF& b = points[(i + 1) % points.size()];
      // Half-open in y, so a vertex shared by two edges counts once.
      if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y))
        crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      int from = std::max(c.box.left, int(std::ceil(crossings[i])));
      int to = std::min(c.box.right, int(std::ceil(crossings[i + 1])));
      for (int x = from; x < to; ++x) c.mark(x, y, value);
    }
  }
}

namespace {

// Lines longer than this are first cut to the box, so that a stray huge coordinate costs no
// more than the pixels it can touch. Shorter lines keep their exact Bresenham pixels.
constexpr int kLongLine = 4096;

// Liang-Barsky: cuts the segment to the box grown by one pixel; false when nothing is left.
bool clip_to_box(const Rect& box, Point& a, Point& b, bool& end_cut) {
  const double x0 = a.x, y0 = a.y, dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  double t0 = 0, t1 = 1;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {x0 - (box.left - 1), double(box.right) - x0, y0 - (box.top - 1),
                      double(box.bottom) - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  if (t0 > t1) return false;
  end_cut = t1 < 1;
  a = {int(std::lround(x0 + t0 * dx)), int(std::lround(y0 + t0 * dy))};
  b = {int(std::lround(x0 + t1 * dx)), int(std::lround(y0 + t1 * dy))};
  return true;
}

}  // namespace

void cover_line(Coverage& c, Point a, Point b, bool include_end, std::uint8_t value) {
  if (std::max(std::abs(double(b.x) - a.x), std::abs(double(b.y) - a.y)) > kLongLine) {
    bool end_cut = false;
    if (!clip_to_box(c.box, a, b, end_cut)) return;
    include_end = include_end || end_cut;  // the true end lies outside anyway
  }
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  int step_x = a.x < b.x ? 1 : -1, step_y = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  int x = a.x, y = a.y;
  while (x != b.x || y != b.y) {
    c.mark(x, y, value);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += step_x;
    }
    if (e2 <= dx) {
      err += dx;
      y += step_y;
    }
  }
  if (include_end) c.mark(x, y, value);
}

namespace {

constexpr double kMiterLimit = 10.0;

void cover_disc(Coverage& c, PointF centre, double radius) {
  int top = std::max(c.box.top, int(std::ceil(centre.y - radius)));
  int bottom = std::min(c.box.bottom - 1, int(std::floor(centre.y + radius)));
  for (int y = top; y <= bottom; ++y) {
    double dy = y - centre.y;
    double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
    int from = std::max(c.box.left, int(std::ceil(centre.x - half)));
    int to = std::min(c.box.right - 1, int(std::floor(centre.x + half)));
    for (int x = from; x <= to; ++x) c.mark(x, y, kPenCell);
  }
}

PointF unit_normal(PointF a, PointF b) {
  double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  return {-dy / len, dx / len};
}

void cover_join(Coverage& c, PointF prev, PointF at, PointF next, double hw, LineJoin join) {
  if (join == LineJoin::round) {
    cover_disc(c, at, hw);
    return;
  }
  PointF n1 = unit_normal(prev, at), n2 = unit_normal(at, next);
  for (double side : {1.0, -1.0}) {
    PointF a{at.x + side * hw * n1.x, at.y + side * hw * n1.y};
    PointF b{at.x + side * hw * n2.x, at.y + side * hw * n2.y};
    std::vector<PointF> piece{at, a, b};
    if (join == LineJoin::miter) {
      // The miter tip lies along the bisector of the two normals.
      double bx = n1.x + n2.x, by = n1.y + n2.y, blen = std::hypot(bx, by);
      double cos_half = blen / 2.0;
      if (blen > 1e-9 && 1.0 / cos_half <= kMiterLimit) {
        double dist = hw / cos_half;
        PointF tip{at.x + side * dist * bx / blen, at.y + side * dist * by / blen};
        piece = {at, a, tip, b};
      }
    }
    cover_polygon(c, piece, kPenCell);
  }
}

void cover_solid_stroke(Coverage& c, std::vector<PointF> path, bool closed, const Pen& pen) {
  path.erase(std::unique(path.begin(), path.end(),
                         [](const PointF& a, const PointF& b) { return a.x == b.x && a.y == b.y; }),
             path.end());
  if (closed && path.size() > 1 && path.front().x == path.back().x &&
      path.front().y == path.back().y)
    path.pop_back();
  const double hw = pen.width / 2.0;
  if (path.size() == 1) {
    if (pen.cap == EndCap::round) cover_disc(c, path[0], hw);
    if (pen.cap == EndCap::square)
      cover_polygon(c,
                    {{path[0].x - hw, path[0].y - hw}, {path[0].x + hw, path[0].y - hw},
                     {path[0].x + hw, path[0].y + hw}, {path[0].x - hw, path[0].y + hw}},
                    kPenCell);
    return;
  }
  if (path.empty()) return;
  const std::size_t n = path.size();
  const std::size_t segments = closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    PointF a = path[i], b = path[(i + 1) % n];
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (!closed && pen.cap == EndCap::square) {
      // A projecting cap extends the end segments by half the width.
      if (i == 0) a = {a.x - dx / len * hw, a.y - dy / len * hw};
      if (i == segments - 1) b = {b.x + dx / len * hw, b.y + dy / len * hw};
    }
    PointF nrm = unit_normal(a, b);
    cover_polygon(c,
                  {{a.x + nrm.x * hw, a.y + nrm.y * hw},
                   {b.x + nrm.x * hw, b.y + nrm.y * hw},
                   {b.x - nrm.x * hw, b.y - nrm.y * hw},
                   {a.x - nrm.x * hw, a.y - nrm.y * hw}},
                  kPenCell);
  }
  for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i)
    cover_join(c, path[(i + n - 1) % n], path[i], path[(i + 1) % n], hw, pen.join);
  if (!closed && pen.cap == EndCap::round) {
    cover_disc(c, path.front(), hw);
    cover_disc(c, path.back(), hw);
  }
}

// Splits the path into its dashes; the pattern runs on across vertices.
std::vector<std::vector<PointF>> dash_path(const std::vector<PointF>& path, bool closed,
                                           int width) {
  const double on = std::max(3 * width, 6), off = std::max(width, 2);
  std::vector<PointF> points = path;
  if (closed && !path.empty()) points.push_back(path.front());
  std::vector<std::vector<PointF>> dashes;
  std::vector<PointF> current;
  bool drawing = true;
  double left = on;
  if (!points.empty()) current.push_back(points[0]);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    PointF a = points[i], b = points[i + 1];
    double len = std::hypot(b.x - a.x, b.y - a.y), done = 0;
    while (len - done > left) {
      done += left;
      PointF p{a.x + (b.x - a.x) * done / len, a.y + (b.y - a.y) * done / len};
      if (drawing) {
        current.push_back(p);
        dashes.push_back(std::move(current));
        current.clear();
      } else {
        current = {p};
      }
      drawing = !drawing;
      left = drawing ? on : off;
    }
    left -= len - done;
    if (drawing) current.push_back(b);
  }
  if (drawing && current.size() > 1) dashes.push_back(std::move(current));
  return dashes;
}

}  // namespace

void cover_stroke(Coverage& c, const std::vector<PointF>& path, bool closed, const Pen& pen) {
  if (pen.style == PenStyle::dash) {
    for (const auto& dash : dash_path(path, closed, pen.width)) cover_solid_stroke(c, dash, false, pen);
    return;
  }
  cover_solid_stroke(c, path, closed, pen);
}

}  // namespace platform::detail
