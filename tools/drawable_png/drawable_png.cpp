/*
 * Carries an off-screen picture from an empty pixmap to a PNG file. A headless display is opened,
 * the caller's callback paints the pixmap, and the pixels are read back and packed as RGB bytes
 * for the PNG writer. The read has to come before the display is closed.
 */
#include "tools/drawable_png/drawable_png.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
      // The pixel is taken as 0xRRGGBB: 0x2F6FB3 gives 2F, 6F, B3. The narrowing casts drop higher
      // bits, so the top byte of a 32-bit pixel is lost.
      rgb.insert(rgb.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
    }
  XDestroyImage(image);
  return ov_write_png_rgb(path, width, height, rgb, error);
}

int picture_tool_main(int argc, char** argv, const char* name, int width, int height, int depth,
                      const std::function<void(Display*, Pixmap, GC)>& draw) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", name);
    return 2;
  }
  // Must be set before the display is opened; the 1 overrides a value already in the environment.
  setenv("ORVANE_WINDOW_SYSTEM", "headless", 1);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "error: cannot open the display\n");
    return 1;
  }
  Pixmap sheet = XCreatePixmap(display, OVXRootWindow(display, 0), width, height, depth);
  GC gc = XCreateGC(display, sheet, 0, nullptr);
  draw(display, sheet, gc);

  std::string error;
  const bool written = write_drawable_png(display, sheet, width, height, argv[1], error);
  XCloseDisplay(display);
  if (!written) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
