// Only the card's non-transparent bounding box is touched: a shadowed card's margin is mostly
// empty, and a transparent pixel leaves the drawable as it was. Of that box, the solid rectangle
// inside the card is put straight from the cache; the bands around it are read back, blended and
// put, each row's fully opaque run copied rather than blended. The pixels are those of blending
// the whole clipped image.
#include "toolkit/card_draw.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "toolkit/card_cache.h"
#include "toolkit/design.h"

namespace xf {

namespace {

struct Rect {
  long long x0, y0, x1, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Rect intersect(const Rect& a, const Rect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool true_colour_display(Display* display) {
  const int screen = OVXDefaultScreen(display);
  const Visual* visual = OVXDefaultVisual(display, screen);
  return visual && visual->c_class == TrueColor && OVXDefaultDepth(display, screen) >= 24;
}

struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDeleter>;

// Words of one image, width x height, row by row.
struct Words {
  const std::uint32_t* data;
  int width, height;
};

// Puts the part [sx, sx + w) x [sy, sy + h) of the words at (x, y) through an image that only
// borrows them. False when the image cannot be made or nothing was written.
bool put_words(Display* display, Drawable d, GC gc, Words words, int sx, int sy, int w, int h,
               int x, int y) {
  const int screen = OVXDefaultScreen(display);
  // XPutImage only reads the data; the image needs a mutable pointer all the same.
  char* data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(words.data));
  ImagePtr image(XCreateImage(display, OVXDefaultVisual(display, screen),
                              unsigned(OVXDefaultDepth(display, screen)), ZPixmap, 0, data,
                              unsigned(words.width), unsigned(words.height), 32, 0));
  if (!image) return false;
  image->byte_order = LSBFirst;
  const int put = XPutImage(display, d, gc, image.get(), sx, sy, x, y, unsigned(w), unsigned(h));
  image->data = nullptr;  // the words stay with their owner; XDestroyImage would free them
  return put != 0;
}

// (card.c * a + screen.c * (255 - a)) / 255 per channel, truncating. Red and blue share one
// word in 16-bit lanes (each at most 255 * 255), and x / 255 is (x + 1 + (x >> 8)) >> 8 for every
// such x.
std::uint32_t blend(std::uint32_t card, std::uint32_t screen) {
  const std::uint32_t a = card >> 24;
  if (a == 255) return card;
  if (a == 0) return screen;
  const std::uint32_t na = 255 - a;
  std::uint32_t rb = (card & 0xFF00FFu) * a + (screen & 0xFF00FFu) * na;
  rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t g = ((card >> 8) & 0xFFu) * a + ((screen >> 8) & 0xFFu) * na;
  g = (g + 1 + (g >> 8)) >> 8;
  return rb | g << 8;
}

// Row r of the read-back image: straight from its data when it holds little-endian 32-bit
// words, else pixel by pixel into scratch.
const std::uint32_t* screen_row(XImage* image, int r, std::uint32_t* scratch) {
  if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst)
    return reinterpret_cast<const std::uint32_t*>(
        image->data + std::size_t(r) * std::size_t(image->bytes_per_line));
  for (int c = 0; c < image->width; ++c) scratch[c] = XGetPixel(image, c, r);
  return scratch;
}

enum class Blended { put, not_put, unreadable };

// Reads back the drawable's rectangle `area`, blends the card over it and puts the result; the
// card's image starts at (ox, oy) on the drawable. XPutImage drops the top byte, so copied card
// words may keep theirs.
Blended blend_area(Display* display, Drawable d, GC gc, const CachedCard& card, long long ox,
                   long long oy, const Rect& area) {
  const int width = int(area.x1 - area.x0), height = int(area.y1 - area.y0);
  ImagePtr screen(XGetImage(display, d, int(area.x0), int(area.y0), unsigned(width),
                            unsigned(height), AllPlanes, ZPixmap));
  if (!screen) return Blended::unreadable;
  auto out = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(width) * height);
  auto scratch = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(width));
  const int cx0 = int(area.x0 - ox);
  for (int r = 0; r < height; ++r) {
    const int cy = int(area.y0 - oy) + r;
    const std::uint32_t* src = card.pixels.data() + std::size_t(cy) * card.width + cx0;
    const std::uint32_t* under = screen_row(screen.get(), r, scratch.get());
    std::uint32_t* dst = out.get() + std::size_t(r) * width;
    const OpaqueRun& run = card.opaque[std::size_t(cy)];
    const int o0 = std::clamp(run.x0 - cx0, 0, width), o1 = std::clamp(run.x1 - cx0, o0, width);
    for (int i = 0; i < o0; ++i) dst[i] = blend(src[i], under[i]);
    std::memcpy(dst + o0, src + o0, std::size_t(o1 - o0) * sizeof(std::uint32_t));
    for (int i = o1; i < width; ++i) dst[i] = blend(src[i], under[i]);
  }
  const bool put = put_words(display, d, gc, {out.get(), width, height}, 0, 0, width, height,
                             int(area.x0), int(area.y0));
  return put ? Blended::put : Blended::not_put;
}

// The visible part of the card outside its solid rectangle, as up to four bands around it.
std::vector<Rect> ring(const Rect& visible, const Rect& solid) {
  if (solid.empty()) return {visible};
  std::vector<Rect> bands = {{visible.x0, visible.y0, visible.x1, solid.y0},
                             {visible.x0, solid.y1, visible.x1, visible.y1},
                             {visible.x0, solid.y0, solid.x0, solid.y1},
                             {solid.x1, solid.y0, visible.x1, solid.y1}};
  std::erase_if(bands, [](const Rect& r) { return r.empty(); });
  return bands;
}

// Nothing to blend with: the whole card, rendered opaque over the backdrop it would be seen on.
bool draw_opaque(Display* display, Drawable d, GC gc, const Card& card, long long ox,
                 long long oy) {
  int width = 0, height = 0;
  const std::vector<std::uint32_t> opaque = render_card(card, width, height);
  return put_words(display, d, gc, {opaque.data(), width, height}, 0, 0, width, height, int(ox),
                   int(oy));
}

}  // namespace

Card card_for(int w, int h, int radius, Srgb top, Srgb bottom, Srgb border, double shadow_scale,
              const Srgb* backdrop) {
  const Design& design = design_ref();
  Card card;
  card.w = w;
  card.h = h;
  card.radius = std::min(radius, std::min(w, h) / 2);
  card.border_width = design.card_border;
  card.shadow_dy = design.shadow_dy;
  card.shadow_blur = design.shadow_blur;
  card.shadow_alpha = shadow_scale * design.shadow_alpha;
  card.top = top;
  card.bottom = bottom;
  card.border = border;
  card.backdrop = backdrop ? *backdrop : design.backdrop;
  return card;
}

bool draw_card(Display* display, Drawable d, GC gc, int x0, int y0, int x1, int y1, int radius,
               Srgb top, Srgb bottom, Srgb border, double shadow_scale, const Srgb* backdrop) {
  const long long w = (long long)x1 - x0, h = (long long)y1 - y0;
  if (w <= 2 || h <= 2) return false;
  if (!true_colour_display(display)) return false;
  if (w > kCardMaxSide || h > kCardMaxSide) return false;

  const Card card = card_for(int(w), int(h), radius, top, bottom, border, shadow_scale, backdrop);
  // Looked up before the drawable is asked anything: a card off the drawable is still cached.
  const CachedCard* cached = cached_card(card);
  if (!cached) return false;

  Window root;
  int gx, gy;
  unsigned dw, dh, border_px, depth;
  if (!XGetGeometry(display, d, &root, &gx, &gy, &dw, &dh, &border_px, &depth)) return false;
  const long long ox = (long long)x0 - cached->pad, oy = (long long)y0 - cached->pad;
  const Rect drawable{0, 0, dw, dh};
  const Rect placed = intersect(drawable, {ox, oy, ox + cached->width, oy + cached->height});
  if (placed.empty()) return true;
  const Rect visible = intersect(
      placed, {ox + cached->box_x0, oy + cached->box_y0, ox + cached->box_x1, oy + cached->box_y1});
  if (visible.empty()) return true;

  // The solid rectangle needs no read-back: its words go straight from the cache.
  const Rect solid = intersect(visible, {ox + cached->solid_x0, oy + cached->solid_y0,
                                         ox + cached->solid_x1, oy + cached->solid_y1});
  bool drawn = true;
  for (const Rect& band : ring(visible, solid)) {
    const Blended blended = blend_area(display, d, gc, *cached, ox, oy, band);
    if (blended == Blended::unreadable) return draw_opaque(display, d, gc, card, ox, oy);
    drawn = drawn && blended == Blended::put;
  }
  if (!solid.empty())
    drawn = put_words(display, d, gc, {cached->pixels.data(), cached->width, cached->height},
                      int(solid.x0 - ox), int(solid.y0 - oy), int(solid.x1 - solid.x0),
                      int(solid.y1 - solid.y0), int(solid.x0), int(solid.y0)) &&
            drawn;
  return drawn;
}

}  // namespace xf
