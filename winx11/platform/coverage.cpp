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

// Liang-Barsky: the part [t0, t1] of the segment from (x0, y0) along (dx, dy), t in [0, 1],
// that lies within the box grown by grow on every side; false when no part does.
bool clip_range(double x0, double y0, double dx, double dy, const Rect& box, double grow,
                double& t0, double& t1) {
  t0 = 0;
  t1 = 1;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {x0 - (box.left - grow), (box.right + grow) - x0, y0 - (box.top - grow),
                      (box.bottom + grow) - y0};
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
  return t0 <= t1;
}

}  // namespace

void cover_line(Coverage& c, Point a, Point b, bool include_end, std::uint8_t value) {
  if (std::max(std::abs(double(b.x) - a.x), std::abs(double(b.y) - a.y)) > kLongLine) {
    const double x0 = a.x, y0 = a.y, dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    double t0, t1;
    if (!clip_range(x0, y0, dx, dy, c.box, 1, t0, t1)) return;
    include_end = include_end || t1 < 1;  // the true end lies outside anyway
    a = {int(std::lround(x0 + t0 * dx)), int(std::lround(y0 + t0 * dy))};
    b = {int(std::lround(x0 + t1 * dx)), int(std::lround(y0 + t1 * dy))};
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
                    {{path[0].x - hw, path[0].y - hw},
                     {path[0].x + hw, path[0].y - hw},
                     {path[0].x + hw, path[0].y + hw},
                     {path[0].x - hw, path[0].y + hw}},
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

// Splits the path into its dashes; the pattern runs on across vertices, and a dash that runs
// over a vertex stays one piece so that it gets its join. Only the parts of the path near the box
// are walked dash by dash; the pattern skips over the rest.
std::vector<std::vector<PointF>> dash_path(const std::vector<PointF>& path, bool closed, int width,
                                           const Rect& box) {
  const double on = std::max(3 * width, 6), off = std::max(width, 2), period = on + off;
  std::vector<PointF> points = path;
  if (closed && !path.empty()) points.push_back(path.front());
  std::vector<std::vector<PointF>> dashes;
  std::vector<PointF> current;
  auto finish_dash = [&] {
    if (current.size() > 1) dashes.push_back(std::move(current));
    current.clear();
  };
  double pos = 0;  // where the pattern stands at the start of the segment
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const PointF a = points[i], b = points[i + 1];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len == 0) continue;
    auto at = [&](double s) {
      return PointF{a.x + (b.x - a.x) * s / len, a.y + (b.y - a.y) * s / len};
    };
    double t0, t1;
    if (clip_range(a.x, a.y, b.x - a.x, b.y - a.y, box, width + 2.0, t0, t1)) {
      const double s0 = t0 * len, s1 = t1 * len;
      if (s0 > 0) finish_dash();
      double s = s0, phase = std::fmod(pos + s0, period);
      while (s < s1) {
        const bool in_dash = phase < on;
        const double phase_end = in_dash ? on : period;
        const bool completes = s + (phase_end - phase) <= s1;
        const double e = completes ? s + (phase_end - phase) : s1;
        if (in_dash) {
          if (current.empty()) current.push_back(at(s));
          current.push_back(at(e));
          if (completes) finish_dash();
        }
        phase = completes ? std::fmod(phase_end, period) : phase + (e - s);
        s = e;
      }
      if (s1 < len) finish_dash();
    } else {
      finish_dash();
    }
    pos = std::fmod(pos + len, period);
  }
  finish_dash();
  return dashes;
}

}  // namespace

void cover_stroke(Coverage& c, const std::vector<PointF>& path, bool closed, const Pen& pen) {
  if (pen.style == PenStyle::dash) {
    for (const auto& dash : dash_path(path, closed, pen.width, c.box))
      cover_solid_stroke(c, dash, false, pen);
    return;
  }
  cover_solid_stroke(c, path, closed, pen);
}

}  // namespace platform::detail
