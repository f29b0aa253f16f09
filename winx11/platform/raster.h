// Surfaces and a software rasteriser that follows GDI's rules: pixel stores of 0x00RRGGBB words,
// a drawing state that stands in for a device context's selections, and the primitives the
// windowing layer draws with. All coordinates are surface pixels; (x, y) is a pixel centre.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

struct TextFont;

struct Point {
  int x = 0;
  int y = 0;
};

// Right and bottom edges are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
};

Rect intersect(const Rect& a, const Rect& b);

// A union of rectangles, kept as y-sorted bands of x-sorted disjoint spans.
struct Span {
  int left;
  int right;
};
struct Band {
  int top;
  int bottom;
  std::vector<Span> spans;
};
struct Region {
  std::vector<Band> bands;
  Rect bounds;
};

Region region_from_rects(const std::vector<Rect>& rects);
bool region_contains(const Region& region, int x, int y);

enum class PenStyle { solid, dash };
enum class EndCap { flat, round, square };
enum class LineJoin { miter, round, bevel };

// A cosmetic pen is always one pixel wide and solid; a geometric pen has width, dashes, end caps
// and joins.
struct Pen {
  bool geometric = false;
  PenStyle style = PenStyle::solid;
  int width = 1;
  EndCap cap = EndCap::flat;
  LineJoin join = LineJoin::miter;
  std::uint32_t colour = 0;
};

struct Brush {
  bool null = true;
  std::uint32_t colour = 0;
};

enum class Rop { copy, xor_pen, not_dest, black, white, nop };
enum class BkMode { transparent, opaque };
enum class TextAlign { top, baseline };

// The device context's selections.
struct DrawState {
  Pen pen;
  Brush brush;
  const TextFont* font = nullptr;
  std::optional<Region> clip;  // none: the whole surface
  Rop rop = Rop::copy;
  std::uint32_t text_colour = 0;
  std::uint32_t bk_colour = 0x00FFFFFF;
  BkMode bk_mode = BkMode::opaque;
  TextAlign align = TextAlign::top;
  Point current;  // the pen position of move_to / line_to
};

// width x height words, top row first, no padding.
struct Surface {
  int width = 0;
  int height = 0;
  std::unique_ptr<std::uint32_t[]> pixels;
  DrawState state;
};

// A new surface with unspecified contents; null for sizes below 1 or when memory runs out.
std::unique_ptr<Surface> create_surface(int width, int height);

// Drawing with the state's pen, brush, clip and raster operation.
void set_pixel(Surface& s, int x, int y, std::uint32_t colour);
void move_to(Surface& s, int x, int y);
// Draws from the current position to (x, y), which is not drawn, and moves there.
void line_to(Surface& s, int x, int y);
void polyline(Surface& s, const std::vector<Point>& points);
// Outline with the pen on the ring from (left, top) to (right - 1, bottom - 1), interior with
// the brush.
void rectangle(Surface& s, const Rect& box);
// Exactly the rectangle, with the given colour (a brush).
void fill_rect(Surface& s, const Rect& box, std::uint32_t colour);
// Curves inside the bounding box; start and end are radial points, drawn counter-clockwise.
void ellipse(Surface& s, const Rect& box);
void arc(Surface& s, const Rect& box, Point start, Point end);
void pie(Surface& s, const Rect& box, Point start, Point end);
void chord(Surface& s, const Rect& box, Point start, Point end);
// Alternate (even-odd) filling with the brush, outline with the pen.
void polygon(Surface& s, const std::vector<Point>& points);

// Copies width x height pixels from src at (sx, sy) to dst at (dx, dy) through dst's clip; src
// and dst may be the same surface with overlapping rectangles.
void blit(Surface& dst, int dx, int dy, int width, int height, const Surface& src, int sx, int sy);

}  // namespace platform
