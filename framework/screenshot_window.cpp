/*
 * Saves a window's contents as a PNG once something other than black can be read from it. Each
 * attempt syncs with the X server, pauses, and copies the window into an RGB buffer under the
 * display lock. An all-zero buffer leads to another attempt; the first other one goes to
 * ov_write_png_rgb, whose result is returned. A failed read-back ends the work at once, without a
 * retry.
 */
#include "framework/screenshot_window.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/screenshot_png.h"

namespace {

constexpr int kAttempts = 3;
constexpr useconds_t kSettlePause = 300000;

struct Capture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// One read-back under the display lock, so it never falls between two layer calls of a frame.
// False when the layer returns no image.
bool capture(Display* display, Window window, int width, int height, Capture& out) {
  XLockDisplay(display);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes)) {
    width = attributes.width;
    height = attributes.height;
  }
  XImage* image =
      XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) {
    XUnlockDisplay(display);
    return false;
  }
  out.width = width;
  out.height = height;
  // Rows are packed without padding, three bytes a pixel: 2 by 2 pixels take 12 bytes.
  out.rgb.assign(size_t(width) * size_t(height) * 3, 0);
  uint8_t* rgb = out.rgb.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Red is taken from bits 16 to 23, green from 8 to 15, blue from 0 to 7: 0x112233 is stored
      // as 11 22 33.
      std::uint32_t pixel = XGetPixel(image, x, y);
      *rgb++ = uint8_t(pixel >> 16);
      *rgb++ = uint8_t(pixel >> 8);
      *rgb++ = uint8_t(pixel);
    }
  }
  XDestroyImage(image);
  XUnlockDisplay(display);
  return true;
}

// An empty buffer counts as black too, since all_of holds for no bytes.
bool solid_black(const std::vector<uint8_t>& rgb) {
  return std::all_of(rgb.begin(), rgb.end(), [](uint8_t byte) { return byte == 0; });
}

}  // namespace

bool ov_screenshot_window(Display* display, Window window, int width, int height,
                          const std::string& path, std::string& error) {
  Capture shot;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    XSync(display, False);
    usleep(kSettlePause);  // lets the window finish what it is drawing
    if (!capture(display, window, width, height, shot)) {
      error = "XGetImage failed";
      return false;
    }
    if (!solid_black(shot.rgb))
      return ov_write_png_rgb(path, shot.width, shot.height, shot.rgb, error);
  }
  error = "screenshot is solid black after retries";
  return false;
}
