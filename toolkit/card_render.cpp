// The per-pixel rules: all in double (hx = w / 2.0, so odd sizes stay symmetric); a pixel inside
// the card's flat interior takes its row colour without any distance work.
#include "toolkit/card_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace xf {

namespace {

// Distance and shadow can both be left out for a pixel whose q (the larger of its per-axis
// excesses over the straight edges) is this far beyond the reach: d >= q - r, up to rounding.
constexpr double kFarMargin = 1e-6;

// One card, fixed for all of its pixels.
struct Shape {
  Card card;  // normalised
  int pad = 0, width = 0, height = 0;
  double hx = 0, hy = 0, r = 0;
  bool shadow = false;
  double blur = 1;  // max(shadow_blur, 1)
};

bool make_shape(const Card& in, Shape& shape) {
  const Card card = normalised(in);
  const long long pad = card_pad(card);
  const long long width = card.w + 2 * pad, height = card.h + 2 * pad;
  if (width > kCardMaxSide || height > kCardMaxSide || width * height > kCardMaxPixels)
    return false;
  shape.card = card;
  shape.pad = int(pad);
  shape.width = int(width);
  shape.height = int(height);
  shape.hx = card.w / 2.0;
  shape.hy = card.h / 2.0;
  shape.r = card.radius;
  shape.shadow = card.shadow_alpha > 0;
  shape.blur = std::max(card.shadow_blur, 1);
  return true;
}

// Signed distance to the rounded box from the per-axis excesses qx, qy; negative inside.
double box_distance(double qx, double qy, double r) {
  const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// std::lround (halves away from zero) without the library call, for |v| < 2^53, which holds for
// every value here: v - trunc(v) is then exact.
double round_half_away(double v) {
  const double t = double((long long)v), f = v - t;
  return f >= 0.5 ? t + 1 : f <= -0.5 ? t - 1 : t;
}

// Every packed value is a whole number already; only the range is left to settle.
std::uint32_t channel(double v) { return std::uint32_t(std::clamp(v, 0.0, 255.0)); }

std::uint32_t pack(double r, double g, double b) {
  return channel(r) << 16 | channel(g) << 8 | channel(b);
}

struct Colour {
  double c[3];
};

Colour colour_of(const Srgb& s) { return {{double(s.r), double(s.g), double(s.b)}}; }

// The gradient's colour for card row y; margin rows take the end colours.
Colour row_colour(const Shape& shape, int y) {
  const int h = shape.card.h;
  const double t = h < 2 ? 0.0 : clamp01(y / double(h - 1));
  const Colour top = colour_of(shape.card.top), bottom = colour_of(shape.card.bottom);
  Colour out;
  for (int i = 0; i < 3; ++i) out.c[i] = round_half_away(top.c[i] + (bottom.c[i] - top.c[i]) * t);
  return out;
}

// The card columns [x0, x1) of row y that the interior shortcut covers:
// radius < x < w - radius - 1, border < y < h - border - 1 and border < x < w - border - 1.
struct Span {
  int x0 = 0, x1 = 0;
};

Span interior_span(const Card& card, int y) {
  const int b = card.border_width;
  if (!(b < y && y < card.h - b - 1)) return {};
  const int r = card.radius;
  const int x0 = std::max(r, b) + 1, x1 = std::min(card.w - r - 1, card.w - b - 1);
  return x0 < x1 ? Span{x0, x1} : Span{};
}

// What one pixel outside the interior is made of.
struct Sample {
  double cov = 0;  // how much of the pixel the card covers
  double sh = 0;   // shadow opacity under it
  Colour colour;   // the row colour after the outline band
};

// Per-row values of the distance function.
struct Row {
  int y;
  double qy, qys;
  Colour colour;
};

Row make_row(const Shape& shape, int y) {
  Row row;
  row.y = y;
  row.qy = std::fabs(y + 0.5 - shape.hy) - (shape.hy - shape.r);
  row.qys = std::fabs((double(y) - shape.card.shadow_dy) + 0.5 - shape.hy) - (shape.hy - shape.r);
  row.colour = row_colour(shape, y);
  return row;
}

// False when the pixel is certainly outside both the card's and the shadow's reach (cov and sh
// both 0), so no square root is needed.
bool sample(const Shape& shape, const Row& row, int x, Sample& out) {
  const double qx = std::fabs(x + 0.5 - shape.hx) - (shape.hx - shape.r);
  const bool card_far = std::max(qx, row.qy) - shape.r >= 0.5 + kFarMargin;
  const bool shadow_far =
      !shape.shadow || std::max(qx, row.qys) - shape.r >= shape.blur / 2 + kFarMargin;
  if (card_far && shadow_far) return false;

  const Card& card = shape.card;
  const double d = box_distance(qx, row.qy, shape.r);
  out.sh = 0;
  if (shape.shadow) {
    const double ds = box_distance(qx, row.qys, shape.r);
    double s = clamp01(0.5 - ds / shape.blur);
    s = s * s * (3 - 2 * s);
    out.sh = clamp01(card.shadow_alpha * s);
  }
  out.cov = clamp01(0.5 - d);
  out.colour = row.colour;
  const int bw = card.border_width;
  if (bw > 0 && d > -bw) {
    const double k = clamp01((d + bw) / bw);
    const Colour border = colour_of(card.border);
    for (int i = 0; i < 3; ++i) {
      const double c = out.colour.c[i];
      out.colour.c[i] = round_half_away(c + (border.c[i] - c) * k);
    }
  }
  return true;
}

std::uint32_t alpha_pixel(const Sample& s) {
  const double a = clamp01(s.cov + s.sh * (1 - s.cov));
  if (a <= 0) return 0;
  const std::uint32_t alpha = std::uint32_t(round_half_away(255 * a)) << 24;
  if (s.cov == 0) return alpha;  // pure shadow: black
  if (s.cov == 1) return alpha | pack(s.colour.c[0], s.colour.c[1], s.colour.c[2]);  // a = 1
  const auto premix = [&](int i) { return round_half_away(s.colour.c[i] * s.cov / a); };
  return alpha | pack(premix(0), premix(1), premix(2));
}

// The backdrop darkened by the shadow, then the card over it by its coverage.
std::uint32_t opaque_pixel(const Colour& backdrop, const Sample& s) {
  Colour b;
  for (int i = 0; i < 3; ++i) b.c[i] = round_half_away(backdrop.c[i] - backdrop.c[i] * s.sh);
  if (s.cov <= 0) return pack(b.c[0], b.c[1], b.c[2]);
  const auto mix = [&](int i) {
    return round_half_away(b.c[i] + (s.colour.c[i] - b.c[i]) * s.cov);
  };
  return pack(mix(0), mix(1), mix(2));
}

// Runs `pixel` for every pixel outside the interior; `outside` is what a pixel beyond every reach
// gets, `interior_alpha` the alpha byte of interior pixels.
template <typename PixelFn>
std::vector<std::uint32_t> render(const Card& card, int& width, int& height, std::uint32_t outside,
                                  std::uint32_t interior_alpha, PixelFn pixel) {
  Shape shape;
  width = height = 0;
  if (!make_shape(card, shape)) return {};
  width = shape.width;
  height = shape.height;
  std::vector<std::uint32_t> image(std::size_t(width) * std::size_t(height), outside);
  for (int j = 0; j < height; ++j) {
    const Row row = make_row(shape, j - shape.pad);
    const std::uint32_t interior =
        interior_alpha | pack(row.colour.c[0], row.colour.c[1], row.colour.c[2]);
    std::uint32_t* out = image.data() + std::size_t(j) * std::size_t(width);
    const Span inside = interior_span(shape.card, row.y);
    const int i0 = inside.x0 + shape.pad, i1 = inside.x1 + shape.pad;
    Sample s;
    for (int i = 0; i < width; ++i) {
      if (i == i0 && i0 < i1) {
        std::fill(out + i0, out + i1, interior);
        i = i1 - 1;
      } else if (sample(shape, row, i - shape.pad, s)) {
        out[i] = pixel(s);
      }
    }
  }
  return image;
}

}  // namespace

Card normalised(const Card& in) {
  Card card = in;
  card.w = std::max(card.w, 0);
  card.h = std::max(card.h, 0);
  card.border_width = std::max(card.border_width, 0);
  card.shadow_blur = std::max(card.shadow_blur, 0);
  card.radius = std::clamp(card.radius, 0, std::min(card.w, card.h) / 2);
  // Written so that NaN and -0.0 both land on 0.0.
  card.shadow_alpha = card.shadow_alpha > 0 ? std::min(card.shadow_alpha, 1.0) : 0.0;
  return card;
}

long long card_pad(const Card& card) {
  if (!(card.shadow_alpha > 0)) return 2;
  return std::llabs((long long)card.shadow_dy) + std::max(card.shadow_blur, 0) + 2;
}

std::vector<std::uint32_t> render_card_rgba(const Card& card, int& width, int& height) {
  return render(card, width, height, 0u, 0xFF000000u, alpha_pixel);
}

std::vector<std::uint32_t> render_card(const Card& card, int& width, int& height) {
  const Colour backdrop = colour_of(card.backdrop);
  const std::uint32_t outside = pack(backdrop.c[0], backdrop.c[1], backdrop.c[2]);
  return render(card, width, height, outside, 0u,
                [&](const Sample& s) { return opaque_pixel(backdrop, s); });
}

}  // namespace xf
