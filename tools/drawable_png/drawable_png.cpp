#include "tools/drawable_png/drawable_png.h"

#include <cstdint>
#include <vector>

#include "framework/screenshot_png.h"

bool write_drawable_png(Display* display, Drawable d, int width, int height,
                        const std::string& path, std::string& error) {
  XImage* image = XGetImage(display, d, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) {
    error = "cannot read the drawable";
    return false;
  }
  std::vector<std::uint8_t> rgb;
  rgb.reserve(std::size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = XGetPixel(image, x, y);
      rgb.insert(rgb.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
    }
  XDestroyImage(image);
  return ov_write_png_rgb(path, width, height, rgb, error);
}
