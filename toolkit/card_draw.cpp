// Only the card's non-transparent bounding box is read back, blended and put: a shadowed card's
// margin is mostly empty, and transparent pixels leave the drawable as it was anyway. Each row's
// fully opaque run is copied instead of blended. Pixels are the same as blending the whole
// clipped image.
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

// Puts width x height words at (x, y) through an image that only borrows them. False when the
// image cannot be made or nothing was written.
bool put_words(Display* display, Drawable d, GC gc, std::uint32_t* words, int width, int height,
               int x, int y) {
  const int screen = OVXDefaultScreen(display);
  ImagePtr image(XCreateImage(display, OVXDefaultVisual(display, screen),
                              unsigned(OVXDefaultDepth(display, screen)), ZPixmap, 0,
                              reinterpret_cast<char*>(words), unsigned(width), unsigned(height),
                              32, 0));
  if (!image) return false;
  image->byte_order = LSBFirst;
  const int put = XPutImage(display, d, gc, image.get(), 0, 0, x, y, unsigned(width),
                            unsigned(height));
  image->data = nullptr;  // the words stay with their owner; XDestroyImage would free them
  return put != 0;
}

std::uint32_t blend(std::uint32_t card, std::uint32_t screen) {
  const std::uint32_t a = card >> 24;
  if (a == 255) return card;
  if (a == 0) return screen;
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t c = (card >> shift) & 0xFF, s = (screen >> shift) & 0xFF;
    out |= ((c * a + s * (255 - a)) / 255) << shift;
  }
  return out;
}

// Row r of the read-back image: straight from its data when it holds little-endian 32-bit
// words, else pixel by pixel into scratch.
const std::uint32_t* screen_row(XImage* image, int r, std::uint32_t* scratch) {
  if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst)
    return reinterpret_cast<const std::uint32_t*>(image->data +
                                                  std::size_t(r) * std::size_t(image->bytes_per_line));
  for (int c = 0; c < image->width; ++c) scratch[c] = XGetPixel(image, c, r);
  return scratch;
}

// Blends the card over the read-back area `area` of the drawable; the card's image starts at
// (ox, oy) on the drawable. XPutImage drops the top byte, so copied card words may keep theirs.
bool composite(Display* display, Drawable d, GC gc, const CachedCard& card, long long ox,
               long long oy, const Rect& area, XImage* screen) {
  const int width = int(area.x1 - area.x0), height = int(area.y1 - area.y0);
  const std::size_t count = std::size_t(width) * std::size_t(height);
  auto out = std::make_unique_for_overwrite<std::uint32_t[]>(count);
  auto scratch = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(width));
  const int cx0 = int(area.x0 - ox);
  for (int r = 0; r < height; ++r) {
    const int cy = int(area.y0 - oy) + r;
    const std::uint32_t* src = card.pixels.data() + std::size_t(cy) * std::size_t(card.width) + cx0;
    const std::uint32_t* under = screen_row(screen, r, scratch.get());
    std::uint32_t* dst = out.get() + std::size_t(r) * std::size_t(width);
    const OpaqueRun& run = card.opaque[std::size_t(cy)];
    const int o0 = std::clamp(run.x0 - cx0, 0, width), o1 = std::clamp(run.x1 - cx0, o0, width);
    for (int i = 0; i < o0; ++i) dst[i] = blend(src[i], under[i]);
    std::memcpy(dst + o0, src + o0, std::size_t(o1 - o0) * sizeof(std::uint32_t));
    for (int i = o1; i < width; ++i) dst[i] = blend(src[i], under[i]);
  }
  return put_words(display, d, gc, out.get(), width, height, int(area.x0), int(area.y0));
}

}  // namespace

bool draw_card(Display* display, Drawable d, GC gc, int x0, int y0, int x1, int y1, int radius,
               Srgb top, Srgb bottom, Srgb border, double shadow_scale, const Srgb* backdrop) {
  const long long w = (long long)x1 - x0, h = (long long)y1 - y0;
  if (w <= 2 || h <= 2) return false;
  if (!true_colour_display(display)) return false;
  if (w > kCardMaxSide || h > kCardMaxSide) return false;

  const Design& design = design_ref();
  CardSpec spec;
  spec.w = int(w);
  spec.h = int(h);
  spec.radius = int(std::min<long long>(radius, std::min(w, h) / 2));
  spec.border_width = design.card_border;
  spec.shadow_dy = design.shadow_dy;
  spec.shadow_blur = design.shadow_blur;
  spec.shadow_alpha = shadow_scale * design.shadow_alpha;
  spec.top = top;
  spec.bottom = bottom;
  spec.border = border;
  spec.backdrop = backdrop ? *backdrop : design.backdrop;
  // Looked up before the drawable is asked anything: a card off the drawable is still cached.
  const CachedCard* card = cached_card(spec);
  if (!card) return false;

  Window root;
  int gx, gy;
  unsigned dw, dh, border_px, depth;
  if (!XGetGeometry(display, d, &root, &gx, &gy, &dw, &dh, &border_px, &depth)) return false;
  const long long ox = (long long)x0 - card->pad, oy = (long long)y0 - card->pad;
  const Rect drawable{0, 0, dw, dh};
  const Rect placed = intersect(drawable, {ox, oy, ox + card->width, oy + card->height});
  if (placed.empty()) return true;
  const Rect visible = intersect(
      placed, {ox + card->box_x0, oy + card->box_y0, ox + card->box_x1, oy + card->box_y1});
  if (visible.empty()) return true;

  ImagePtr screen(XGetImage(display, d, int(visible.x0), int(visible.y0),
                            unsigned(visible.x1 - visible.x0), unsigned(visible.y1 - visible.y0),
                            AllPlanes, ZPixmap));
  if (screen) return composite(display, d, gc, *card, ox, oy, visible, screen.get());

  // Nothing to blend with: the whole card, opaque over the backdrop it would have been seen on.
  int width = 0, height = 0;
  std::vector<std::uint32_t> opaque = render_card(spec, width, height);
  return put_words(display, d, gc, opaque.data(), width, height, int(ox), int(oy));
}

}  // namespace xf
