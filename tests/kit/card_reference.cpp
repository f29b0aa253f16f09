/*
 * Computes the colour a card pixel must have straight from the geometry, with no state kept
 * between pixels. parts() turns an image position into row colour, border mix, edge coverage and
 * shadow strength. alpha_pixel and opaque_pixel join these with or without a transparent
 * background, and composed lays the alpha form on a filled area through over(). Image coordinates
 * include the margin given by pad(), so the card itself begins at (pad, pad).
 */
#include "tests/kit/card_reference.h"

#include <cmath>
#include <cstdlib>

namespace card_reference {

namespace {

struct Parts {
  bool interior;
  double row[3];     // row colour
  double colour[3];  // after the band
  double cov, sh;
};

long channel_of(const Srgb& s, int i) { return i == 0 ? s.r : i == 1 ? s.g : s.b; }

double clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// Signed distance to a rounded rectangle, negative inside. qx and qy count from the centre lines
// of the corner circles: (3, 4) with r = 5 gives 0, right on the edge, and (-10, -2) gives -7.
double sdf(double qx, double qy, double r) {
  double ax = qx > 0 ? qx : 0, ay = qy > 0 ? qy : 0;
  double inner = qx > qy ? qx : qy;
  if (inner > 0) inner = 0;
  return std::sqrt(ax * ax + ay * ay) + inner - r;
}

Parts parts(const xf::CardSpec& s, int i, int j) {
  Parts p{};
  const int x = i - pad(s), y = j - pad(s);
  double t = 0;
  // A card one row high keeps t = 0, as h - 1 would divide by zero. Margin rows are clamped to the
  // end colours.
  if (s.h >= 2) t = clamp(double(y) / (s.h - 1), 0, 1);
  for (int c = 0; c < 3; ++c) {
    double top = channel_of(s.top, c), bottom = channel_of(s.bottom, c);
    p.row[c] = std::lround(top + (bottom - top) * t);
    p.colour[c] = p.row[c];
  }
  const int r = s.radius, b = s.border_width;
  p.interior = x > r && x < s.w - r - 1 && y > b && y < s.h - b - 1 && x > b && x < s.w - b - 1;
  // cov and sh are still 0 here, so callers must test interior before they use them.
  if (p.interior) return p;
  const double hx = s.w / 2.0, hy = s.h / 2.0;
  // The 0.5 measures from the pixel's centre.
  const double qx = std::fabs(x + 0.5 - hx) - (hx - r);
  const double qy = std::fabs(y + 0.5 - hy) - (hy - r);
  const double d = sdf(qx, qy, r);
  if (s.shadow_alpha > 0) {
    const double qys = std::fabs((y - s.shadow_dy) + 0.5 - hy) - (hy - r);
    // The shadow is the card's shape moved by shadow_dy. On its edge v is 0.5 and the smooth curve
    // below also gives 0.5, half of shadow_alpha; a blur under 1 counts as 1 to keep the division
    // defined.
    double v = 0.5 - sdf(qx, qys, r) / (s.shadow_blur > 1 ? s.shadow_blur : 1);
    v = clamp(v, 0, 1);
    p.sh = s.shadow_alpha * v * v * (3 - 2 * v);
  }
  // The edge fades over one pixel: d = -0.5 is fully covered, 0 half, 0.5 not at all.
  p.cov = clamp(0.5 - d, 0, 1);
  if (b > 0 && d > -b) {
    // The band blends inwards: with b = 2, d = -1 gives half border colour, and d >= 0 gives all
    // of it.
    const double k = clamp((d + b) / b, 0, 1);
    for (int c = 0; c < 3; ++c)
      p.colour[c] = std::lround(p.colour[c] + (channel_of(s.border, c) - p.colour[c]) * k);
  }
  return p;
}

std::uint32_t rgb(const double c[3]) {
  return std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | std::uint32_t(c[2]);
}

}  // namespace

int pad(const xf::CardSpec& s) {
  return s.shadow_alpha > 0 ? std::abs(s.shadow_dy) + s.shadow_blur + 2 : 2;
}

std::uint32_t alpha_pixel(const xf::CardSpec& s, int i, int j) {
  const Parts p = parts(s, i, j);
  if (p.interior) return 0xFF000000u | rgb(p.row);
  // Card over black shadow. Colour is divided by the joint alpha because the result is not
  // premultiplied: colour 150 with cov and sh both 0.5 gives a = 0.75 and 100.
  const double a = p.cov + p.sh * (1 - p.cov);
  if (a <= 0) return 0;
  double out[3] = {0, 0, 0};
  if (p.cov != 0)
    for (int c = 0; c < 3; ++c) out[c] = std::lround(p.colour[c] * p.cov / a);
  return std::uint32_t(std::lround(255 * a)) << 24 | rgb(out);
}

std::uint32_t opaque_pixel(const xf::CardSpec& s, int i, int j) {
  const Parts p = parts(s, i, j);
  if (p.interior) return rgb(p.row);
  double out[3];
  for (int c = 0; c < 3; ++c) {
    const double back = channel_of(s.backdrop, c);
    // Rounded before the card is blended in, so the order of the two roundings affects the result.
    const double shaded = std::lround(back - back * p.sh);
    out[c] = p.cov <= 0 ? shaded : std::lround(shaded + (p.colour[c] - shaded) * p.cov);
  }
  return rgb(out);
}

std::uint32_t over(std::uint32_t card, std::uint32_t under) {
  const std::uint32_t a = card >> 24;
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    std::uint32_t c = (card >> shift) & 255, u = (under >> shift) & 255;
    // Integer division cuts off: 200 over 100 with a = 128 is 38300 / 255 = 150. The top byte of
    // the result stays 0.
    out |= (c * a + u * (255 - a)) / 255 << shift;
  }
  return out;
}

std::vector<std::uint32_t> composed(const xf::CardSpec& spec, int ox, int oy, int width, int height,
                                    std::uint32_t under) {
  std::vector<std::uint32_t> out(std::size_t(width) * height, under);
  const int size_x = spec.w + 2 * pad(spec), size_y = spec.h + 2 * pad(spec);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int i = x - ox, j = y - oy;
      if (i >= 0 && j >= 0 && i < size_x && j < size_y)
        out[std::size_t(y) * width + x] = over(alpha_pixel(spec, i, j), under);
    }
  return out;
}

}  // namespace card_reference
