// Helpers shared by the rasteriser's units: raster operations, clip spans and coverage masks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "winx11/platform/raster.h"

namespace platform::detail {

constexpr std::uint32_t kRgbMask = 0x00FFFFFF;

inline std::uint32_t apply_rop(Rop rop, std::uint32_t dst, std::uint32_t colour) {
  switch (rop) {
    case Rop::copy: return colour;
    case Rop::xor_pen: return dst ^ colour;
    case Rop::not_dest: return ~dst & kRgbMask;
    case Rop::black: return 0;
    case Rop::white: return kRgbMask;
    case Rop::nop: return dst;
  }
  return colour;
}

// The part of the surface that drawing may touch: the surface itself, cut to the clip's bounds.
Rect drawable_area(const Surface& s);

// The band of the region that holds row y, or null.
const Band* band_at(const Region& region, int y);

// Calls fn(left, right) for each part of [left, right) on row y that the clip lets through.
// The caller has already cut [left, right) and y to the surface.
template <class Fn>
void for_clip_spans(const DrawState& state, int y, int left, int right, Fn&& fn) {
  if (!state.clip) {
    fn(left, right);
    return;
  }
  const Band* band = band_at(*state.clip, y);
  if (!band) return;
  for (const Span& span : band->spans) {
    int l = std::max(left, span.left);
    int r = std::min(right, span.right);
    if (l < r) fn(l, r);
  }
}

// Writes colour through the raster operation into row y from left to right (already clipped).
void paint_run(Surface& s, int y, int left, int right, std::uint32_t colour);

// Which paint covers each pixel of a box: 0 none, kBrushCell the brush, kPenCell the pen. A
// shape is collected here first so that each pixel is painted once, whatever the raster
// operation and however many pieces of the shape touch it.
constexpr std::uint8_t kBrushCell = 1;
constexpr std::uint8_t kPenCell = 2;

struct Coverage {
  Rect box;
  std::vector<std::uint8_t> cells;

  explicit Coverage(const Rect& area)
      : box(area),
        cells(area.empty()
                  ? 0
                  : std::size_t(area.right - area.left) * std::size_t(area.bottom - area.top)) {}
  void mark(int x, int y, std::uint8_t value) {
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return;
    cells[std::size_t(y - box.top) * std::size_t(box.right - box.left) +
          std::size_t(x - box.left)] = value;
  }
};

// Paints the covered cells with the brush and pen colours through the clip and raster operation.
void paint_coverage(Surface& s, const Coverage& coverage);

struct PointF {
  double x;
  double y;
};

// Marks the pixel centres inside the polygon (even-odd; left and top edges inclusive).
void cover_polygon(Coverage& c, const std::vector<PointF>& points, std::uint8_t value);
// Marks a one-pixel line from a to b; b itself only when include_end.
void cover_line(Coverage& c, Point a, Point b, bool include_end, std::uint8_t value);
// Marks the pen's stroke of a path (its width, dashes, end caps and joins).
void cover_stroke(Coverage& c, const std::vector<PointF>& path, bool closed, const Pen& pen);

}  // namespace platform::detail
