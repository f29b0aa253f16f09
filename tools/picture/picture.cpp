// Writes one of the toolkit's pictures as a PNG: the quickest look at a change to the drawing.
//
//   picture NAME OUT.png
#include "tools/picture/picture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/screenshot_png.h"

namespace {

const Picture* const kPictures[] = {&kCardsPicture, &kTextWidgetsPicture, &kWidgetsPicture};

const Picture* find_picture(const char* name) {
  for (const Picture* p : kPictures)
    if (std::strcmp(p->name, name) == 0) return p;
  return nullptr;
}

int usage() {
  std::fprintf(stderr, "usage: picture NAME OUT.png\n");
  for (const Picture* p : kPictures) std::fprintf(stderr, "  %-13s %s\n", p->name, p->shows);
  return 2;
}

// Reads the width x height area at (0, 0) of d and writes it to path.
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

}  // namespace

// Status 0; 1 on a failure, said on standard error; 2 on bad usage. Never a window on screen.
int main(int argc, char** argv) {
  if (argc != 3) return usage();
  const Picture* picture = find_picture(argv[1]);
  if (!picture) return usage();
  setenv("ORVANE_WINDOW_SYSTEM", "headless", 1);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "error: cannot open the display\n");
    return 1;
  }
  Pixmap sheet = XCreatePixmap(display, OVXRootWindow(display, 0), picture->width, picture->height,
                               picture->depth);
  GC gc = XCreateGC(display, sheet, 0, nullptr);
  picture->draw(display, sheet, gc);

  std::string error;
  const bool written =
      write_drawable_png(display, sheet, picture->width, picture->height, argv[2], error);
  XCloseDisplay(display);
  if (!written) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
