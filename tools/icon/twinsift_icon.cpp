// Draws twinsift's menu icon: two identical sheets with an equals badge on a teal tile.
// Usage: twinsift_icon SIZE OUT.png (SIZE in pixels, 16 to 512). Exit 0 written, 1 write
// failure, 2 usage.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/screenshot_png.h"

namespace {

struct Rgb {
  double r, g, b;
};

// Shapes in unit coordinates: the tile spans 0..1 on both axes, y grows downwards.
bool in_rounded_rect(double x, double y, double x0, double y0, double x1, double y1, double r) {
  if (x < x0 || x > x1 || y < y0 || y > y1) return false;
  double cx = std::min(std::max(x, x0 + r), x1 - r);
  double cy = std::min(std::max(y, y0 + r), y1 - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool in_circle(double x, double y, double cx, double cy, double r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Three text lines of the same lengths on a sheet whose top left corner is (sx, sy).
bool on_text_lines(double x, double y, double sx, double sy) {
  const double lengths[] = {0.30, 0.24, 0.28};
  for (int i = 0; i < 3; ++i) {
    double ly = sy + 0.12 + 0.10 * i;
    if (in_rounded_rect(x, y, sx + 0.07, ly, sx + 0.07 + lengths[i], ly + 0.045, 0.02)) return true;
  }
  return false;
}

// The topmost shape under a point decides its colour.
Rgb colour_at(double x, double y) {
  const Rgb badge{0.95, 0.62, 0.22}, paper{1.0, 1.0, 1.0}, shade{0.84, 0.89, 0.91};
  const Rgb ink{0.16, 0.45, 0.50}, white{1.0, 1.0, 1.0};
  const double badge_x = 0.72, badge_y = 0.72, badge_r = 0.19;
  if (in_circle(x, y, badge_x, badge_y, badge_r)) {
    bool bar = std::fabs(x - badge_x) < 0.10 &&
               (std::fabs(y - badge_y + 0.045) < 0.022 || std::fabs(y - badge_y - 0.045) < 0.022);
    return bar ? white : badge;
  }
  if (in_circle(x, y, badge_x, badge_y, badge_r + 0.03)) return Rgb{0.11, 0.38, 0.42};
  const double front_x = 0.30, front_y = 0.26, back_x = 0.14, back_y = 0.12, w = 0.44, h = 0.54;
  if (in_rounded_rect(x, y, front_x, front_y, front_x + w, front_y + h, 0.05)) {
    return on_text_lines(x, y, front_x, front_y) ? ink : paper;
  }
  if (in_rounded_rect(x, y, front_x - 0.025, front_y - 0.025, front_x + w + 0.025,
                      front_y + h + 0.025, 0.07)) {
    return Rgb{0.11, 0.38, 0.42};
  }
  if (in_rounded_rect(x, y, back_x, back_y, back_x + w, back_y + h, 0.05)) {
    return on_text_lines(x, y, back_x, back_y) ? ink : shade;
  }
  // The tile: a gentle vertical gradient from light to dark teal.
  return Rgb{0.12 + 0.10 * (1 - y), 0.50 + 0.12 * (1 - y), 0.55 + 0.10 * (1 - y)};
}

// Each pixel averages 4 x 4 samples, which smooths the edges at every size.
std::vector<uint8_t> draw(int size) {
  const int n = 4;
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(size) * size * 3);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Rgb sum{0, 0, 0};
      for (int sy = 0; sy < n; ++sy) {
        for (int sx = 0; sx < n; ++sx) {
          Rgb c = colour_at((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size);
          sum.r += c.r;
          sum.g += c.g;
          sum.b += c.b;
        }
      }
      for (double channel : {sum.r, sum.g, sum.b}) {
        rgb.push_back(static_cast<uint8_t>(std::lround(channel / (n * n) * 255.0)));
      }
    }
  }
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 512) {
    std::fputs("usage: twinsift_icon SIZE OUT.png (SIZE 16 to 512)\n", stderr);
    return 2;
  }
  std::string error;
  if (!ov_write_png_rgb(argv[2], size, size, draw(size), error)) {
    std::fprintf(stderr, "twinsift_icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
