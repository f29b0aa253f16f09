// Surfaces and the primitives that work on whole rows: pixels, filled rectangles and block
// transfers. Rows are filled and copied at memory speed; regions are consulted only under a clip.
#include <algorithm>
#include <cstring>
#include <new>

#include "winx11/platform/raster.h"
#include "winx11/platform/raster_internal.h"

namespace platform {

std::unique_ptr<Surface> create_surface(int width, int height) {
  // Refuse sizes whose word count would not fit comfortably in memory or in an int index.
  if (width < 1 || height < 1 || std::int64_t(width) * height > (std::int64_t(1) << 28))
    return nullptr;
  auto s = std::make_unique<Surface>();
  s->pixels.reset(new (std::nothrow) std::uint32_t[std::size_t(width) * std::size_t(height)]);
  if (!s->pixels) return nullptr;
  s->width = width;
  s->height = height;
  return s;
}

namespace detail {

Rect drawable_area(const Surface& s) {
  Rect area{0, 0, s.width, s.height};
  if (s.state.clip) area = intersect(area, s.state.clip->bounds);
  return area;
}

void paint_run(Surface& s, int y, int left, int right, std::uint32_t colour) {
  std::uint32_t* p = s.pixels.get() + std::size_t(y) * std::size_t(s.width);
  switch (s.state.rop) {
    case Rop::copy: std::fill(p + left, p + right, colour); return;
    case Rop::black: std::fill(p + left, p + right, 0u); return;
    case Rop::white: std::fill(p + left, p + right, kRgbMask); return;
    case Rop::nop: return;
    case Rop::xor_pen:
      for (int x = left; x < right; ++x) p[x] ^= colour;
      return;
    case Rop::not_dest:
      for (int x = left; x < right; ++x) p[x] = ~p[x] & kRgbMask;
      return;
  }
}

void paint_coverage(Surface& s, const Coverage& c) {
  Rect area = intersect(c.box, drawable_area(s));
  if (area.empty()) return;
  const int box_width = c.box.right - c.box.left;
  for (int y = area.top; y < area.bottom; ++y) {
    const std::uint8_t* row = c.cells.data() + std::size_t(y - c.box.top) * box_width;
    std::uint32_t* p = s.pixels.get() + std::size_t(y) * std::size_t(s.width);
    for_clip_spans(s.state, y, area.left, area.right, [&](int l, int r) {
      for (int x = l; x < r; ++x) {
        std::uint8_t cell = row[x - c.box.left];
        if (!cell) continue;
        std::uint32_t colour = cell == kPenCell ? s.state.pen.colour : s.state.brush.colour;
        p[x] = apply_rop(s.state.rop, p[x], colour);
      }
    });
  }
}

}  // namespace detail

void set_pixel(Surface& s, int x, int y, std::uint32_t colour) {
  Rect area = detail::drawable_area(s);
  if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return;
  if (s.state.clip && !region_contains(*s.state.clip, x, y)) return;
  std::uint32_t& p = s.pixels[std::size_t(y) * std::size_t(s.width) + std::size_t(x)];
  p = detail::apply_rop(s.state.rop, p, colour);
}

void fill_rect(Surface& s, const Rect& box, std::uint32_t colour) {
  Rect area = intersect(box, detail::drawable_area(s));
  if (area.empty()) return;
  for (int y = area.top; y < area.bottom; ++y)
    detail::for_clip_spans(s.state, y, area.left, area.right,
                           [&](int l, int r) { detail::paint_run(s, y, l, r, colour); });
}

void blit(Surface& dst, int dx, int dy, int width, int height, const Surface& src, int sx, int sy) {
  // Cut the source rectangle to the source, then the destination to what may be drawn.
  Rect from = intersect(Rect{sx, sy, sx + width, sy + height}, Rect{0, 0, src.width, src.height});
  if (from.empty()) return;
  const int shift_x = dx - sx, shift_y = dy - sy;
  Rect to{from.left + shift_x, from.top + shift_y, from.right + shift_x, from.bottom + shift_y};
  to = intersect(to, detail::drawable_area(dst));
  if (to.empty()) return;

  // Rows run bottom-up when moving down within one surface, so no source row is overwritten
  // before it is read; memmove handles the overlap within a row.
  const bool upward = &dst == &src && shift_y > 0;
  for (int i = 0; i < to.bottom - to.top; ++i) {
    int y = upward ? to.bottom - 1 - i : to.top + i;
    const std::uint32_t* from_row =
        src.pixels.get() + std::size_t(y - shift_y) * std::size_t(src.width);
    std::uint32_t* to_row = dst.pixels.get() + std::size_t(y) * std::size_t(dst.width);
    auto copy = [&](int l, int r) {
      std::memmove(to_row + l, from_row + (l - shift_x),
                   std::size_t(r - l) * sizeof(std::uint32_t));
    };
    if (!dst.state.clip || &dst != &src || shift_x <= 0) {
      detail::for_clip_spans(dst.state, y, to.left, to.right, copy);
      continue;
    }
    // Moving right within one row: later spans read what earlier spans would overwrite, so
    // copy the spans right to left.
    std::vector<Span> spans;
    detail::for_clip_spans(dst.state, y, to.left, to.right, [&](int l, int r) {
      spans.push_back({l, r});
    });
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) copy(it->left, it->right);
  }
}

}  // namespace platform
