// Pixmaps, client-side images and transfers between drawables and images.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "winx11/x11_internal.h"

namespace winx11 {

namespace {

// Keeps the three colour bytes: a stored 0xFF123456 is read as 0x00123456.
constexpr std::uint32_t kRgbMask = 0x00FFFFFF;

// Also rejects a null image or null data, so XGetPixel and XPutPixel must ask here before calling
// pixel_address, which checks nothing.
bool inside_image(const XImage* image, int x, int y) {
  return image && image->data && x >= 0 && y >= 0 && x < image->width && y < image->height;
}

// Rows lie bytes_per_line apart. A 1-bit image packs eight pixels to a byte, so x = 10 falls in
// byte 1 of its row; otherwise x = 10 starts at byte 40.
char* pixel_address(const XImage* image, int x, int y) {
  return image->data + std::size_t(y) * std::size_t(image->bytes_per_line) +
         (image->bits_per_pixel == 1 ? std::size_t(x / 8) : std::size_t(x) * 4);
}

// What XPutImage writes for count image positions from (x, y) along a row: 0 outside the image,
// else the bit or the pixel without its top byte.
void read_source_row(const XImage* image, long long x, long long y, int count, std::uint32_t* out) {
  // Clearing the whole run first lets the early return and the clipped loops leave 0 for positions
  // outside the image.
  std::fill_n(out, count, 0u);
  if (y < 0 || y >= image->height) return;
  // With x = -2, count = 5 and an image 10 wide, from is 2 and to is 5, so out[2] to out[4]
  // receive columns 0 to 2. A run wholly outside gives from >= to and copies nothing.
  const long long from = std::max(0LL, -x), to = std::min<long long>(count, image->width - x);
  if (image->bits_per_pixel == 1) {
    for (long long i = from; i < to; ++i)
      out[i] = XGetPixel(const_cast<XImage*>(image), int(x + i), int(y));
    return;
  }
  const char* row = image->data + std::size_t(y) * std::size_t(image->bytes_per_line);
  for (long long i = from; i < to; ++i) {
    std::uint32_t word;
    // memcpy because the caller chooses data and bytes_per_line, so a row need not be aligned for
    // 32-bit reads.
    std::memcpy(&word, row + std::size_t(x + i) * 4, 4);
    out[i] = word & kRgbMask;
  }
}

// A null GC counts as unclipped, so a true result also tells XPutImage that it may dereference gc.
bool has_clip(const _XGC* gc) { return gc && (gc->clip_mask != None || gc->has_clip_rects); }

}  // namespace

}  // namespace winx11

using namespace winx11;

// The store holds one 32-bit word per pixel whatever the depth, which is merely recorded. Returns
// 0 on failure.
Pixmap XCreatePixmap(Display*, Drawable, unsigned width, unsigned height, unsigned depth) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  // Larger sizes would turn negative in the int parameters of make_dib.
  if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return 0;
  auto record = std::make_unique<DrawableImpl>();
  record->depth = depth;
  if (!make_dib(*record, int(width), int(height))) return 0;
  std::fill_n(record->bits, std::size_t(width) * height, 0u);
  return add_drawable(std::move(record));
}

Pixmap XCreateBitmapFromData(Display* display, Drawable d, const char* data, unsigned width,
                             unsigned height) {
  // XCreatePixmap locks g_mu again, which works because the mutex is recursive. Holding it here
  // keeps other lock holders out until the bitmap is filled.
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  if (!data) return 0;
  Pixmap id = XCreatePixmap(display, d, width, height, 1);
  DrawableImpl* bitmap = find_drawable(id);
  if (!bitmap) return 0;
  // Source rows are padded to whole bytes with the lowest bit leftmost: a width of 10 takes 2
  // bytes, and column 9 is bit 1 of the second. Each bit is widened to a word of 0 or 1.
  const std::size_t row_bytes = (std::size_t(width) + 7) / 8;
  for (unsigned r = 0; r < height; ++r)
    for (unsigned c = 0; c < width; ++c)
      bitmap->bits[std::size_t(r) * width + c] =
          (std::uint8_t(data[r * row_bytes + c / 8]) >> (c % 8)) & 1;
  return id;
}

int XFreePixmap(Display*, Pixmap pixmap) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  DrawableImpl* record = find_drawable(pixmap);
  // Windows and the root are found through the same lookup as pixmaps, so they are refused here.
  if (!record || record->is_window || record->is_root) return 0;
  free_dib(*record);
  return 1;
}

// The image keeps the data pointer itself, without a copy. XDestroyImage passes it to std::free,
// so it must come from malloc or be null; when this returns null, data still belongs to the
// caller.
XImage* XCreateImage(Display*, Visual*, unsigned depth, int format, int offset, char* data,
                     unsigned width, unsigned height, int bitmap_pad, int bytes_per_line) {
  auto* image = static_cast<XImage*>(std::calloc(1, sizeof(XImage)));
  if (!image) return nullptr;
  image->width = int(width);
  image->height = int(height);
  image->xoffset = offset;
  image->format = format;
  image->data = data;
  image->byte_order = LSBFirst;
  image->bitmap_bit_order = LSBFirst;
  image->bitmap_unit = 32;
  image->bitmap_pad = bitmap_pad ? bitmap_pad : 32;
  image->depth = int(depth);
  // Depth 0 or 1 selects packed bits, and greater depths select 32 bits per pixel. A zero
  // bytes_per_line means tightly packed rows: a width of 10 gives 2 or 40 bytes.
  if (depth < 2) {
    image->bits_per_pixel = 1;
    image->bytes_per_line = bytes_per_line ? bytes_per_line : int((width + 7) / 8);
  } else {
    image->bits_per_pixel = 32;
    image->bytes_per_line = bytes_per_line ? bytes_per_line : int(width * 4);
  }
  image->red_mask = 0x00FF0000;
  image->green_mask = 0x0000FF00;
  image->blue_mask = 0x000000FF;
  return image;
}

int XDestroyImage(XImage* image) {
  if (!image) return 0;
  std::free(image->data);
  std::free(image);
  return 1;
}

std::uint32_t XGetPixel(XImage* image, int x, int y) {
  if (!inside_image(image, x, y)) return 0;
  const char* at = pixel_address(image, x, y);
  if (image->bits_per_pixel == 1) return (std::uint8_t(*at) >> (x % 8)) & 1;
  std::uint32_t word;
  std::memcpy(&word, at, 4);
  return word & kRgbMask;
}

// In a 1-bit image, a nonzero pixel sets the bit. In a 32-bit image the whole word is stored,
// though XGetPixel later drops its top byte.
int XPutPixel(XImage* image, int x, int y, std::uint32_t pixel) {
  if (!inside_image(image, x, y)) return 0;
  char* at = pixel_address(image, x, y);
  if (image->bits_per_pixel == 1) {
    const auto bit = std::uint8_t(1u << (x % 8));
    *at = char(pixel ? std::uint8_t(*at) | bit : std::uint8_t(*at) & ~bit);
  } else {
    std::memcpy(at, &pixel, 4);
  }
  return 1;
}

// The result has 32 bits per pixel even for a bitmap; the plane mask is ignored and format is just
// recorded. Words are copied whole, top byte included.
XImage* XGetImage(Display* display, Drawable d, int x, int y, unsigned width, unsigned height,
                  std::uint32_t, int format) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  const DrawableImpl* drawable = find_drawable(d);
  if (!drawable || !drawable->bits) return nullptr;
  // Keeps width * 4, which XCreateImage computes as the row length, within an int.
  if (width > 0x7FFFFFFFu / 4 || height > 0x7FFFFFFFu) return nullptr;
  const std::size_t bytes = std::size_t(width) * height * 4;
  // malloc(0) may return null, which would look like a failure, so an empty image still gets one
  // byte.
  auto* data = static_cast<char*>(std::malloc(bytes ? bytes : 1));
  if (!data) return nullptr;
  XImage* image = XCreateImage(display, nullptr, 32, format, 0, data, width, height, 32, 0);
  if (!image) {
    std::free(data);
    return nullptr;
  }
  std::memset(data, 0, bytes);
  // Copy the part of the rectangle that lies inside the store, row by row; the rest stays 0.
  const long long left = std::max<long long>(x, 0),
                  right = std::min<long long>((long long)x + width, drawable->width);
  // With y = -3 and height = 10, top is 0 and bottom at most 7, so drawable row 0 lands in image
  // row 3. The 64-bit sums cannot overflow for extreme coordinates.
  const long long top = std::max<long long>(y, 0),
                  bottom = std::min<long long>((long long)y + height, drawable->height);
  for (long long row = top; row < bottom && left < right; ++row)
    std::memcpy(data + std::size_t(row - y) * image->bytes_per_line + std::size_t(left - x) * 4,
                drawable->bits + std::size_t(row) * drawable->width + std::size_t(left),
                std::size_t(right - left) * 4);
  return image;
}

// Unclipped pixels are written straight into the drawable's store; clipped ones go through a
// staging surface. Both paths use read_source_row, so requested positions outside the image are
// written as 0, not skipped.
int XPutImage(Display*, Drawable d, GC gc_arg, XImage* image, int src_x, int src_y, int dest_x,
              int dest_y, unsigned width, unsigned height) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  DrawableImpl* drawable = find_drawable(d);
  _XGC* gc = gc_or_default(gc_arg);
  if (!drawable || !drawable->bits || !image || !image->data) return 0;
  const int w = clamp_size(width), h = clamp_size(height);

  if (!has_clip(gc)) {
    // In 64 bits: negating the most negative int would overflow.
    const long long left = std::max(0LL, -(long long)dest_x),
                    right = std::min<long long>(w, (long long)drawable->width - dest_x);
    // The bounds count from the start of the request. Horizontally, dest_x = -3, w = 10 and a
    // drawable 5 wide give left = 3 and right = 8: source columns src_x + 3 onwards fill drawable
    // columns 0 to 4.
    const long long top = std::max(0LL, -(long long)dest_y),
                    bottom = std::min<long long>(h, (long long)drawable->height - dest_y);
    for (long long r = top; r < bottom && left < right; ++r) {
      std::uint32_t* row = drawable->bits + std::size_t(dest_y + r) * drawable->width;
      read_source_row(image, src_x + left, src_y + r, int(right - left), row + (dest_x + left));
    }
    return 1;
  }

  // Clipping is the platform's business: stage the pixels, then one transfer through the clip.
  DrawableImpl staging;
  if (!make_dib(staging, w, h)) return 0;
  for (int r = 0; r < h; ++r)
    read_source_row(image, src_x, (long long)src_y + r, w, staging.bits + std::size_t(r) * w);
  // blit receives no GC, so the clip has to be applied to the drawable before the call.
  Applied applied = apply_gc(*drawable, *gc, false);
  platform::blit(*drawable->surface, clamp_coord(dest_x), clamp_coord(dest_y), w, h,
                 *staging.surface, 0, 0);
  return 1;
}

// Copies surface to surface, so both drawables need a surface, and the GC is applied to the
// destination alone.
int XCopyArea(Display*, Drawable src, Drawable dest, GC gc_arg, int src_x, int src_y,
              unsigned width, unsigned height, int dest_x, int dest_y) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  DrawableImpl* from = find_drawable(src);
  DrawableImpl* to = find_drawable(dest);
  _XGC* gc = gc_or_default(gc_arg);
  if (!from || !to || !from->surface || !to->surface || !gc) return 0;
  Applied applied = apply_gc(*to, *gc, false);
  platform::blit(*to->surface, clamp_coord(dest_x), clamp_coord(dest_y), clamp_size(width),
                 clamp_size(height), *from->surface, clamp_coord(src_x), clamp_coord(src_y));
  return 1;
}
