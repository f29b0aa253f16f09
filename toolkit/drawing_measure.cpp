// The two measuring helpers of the drawing vocabulary: the rounded hit test and fit_text.
#include <algorithm>

#include "toolkit/cache.h"
#include "toolkit/design.h"
#include "toolkit/drawing.h"

namespace xf {

bool rounded_contains(int x, int y, int x0, int y0, int x1, int y1, int r) {
  if (x < x0 || x > x1 || y < y0 || y > y1) return false;
  if (!rounded_active() || r <= 0) return true;
  // In 64 bits: sizes and squares of rectangles near the int limits must not wrap.
  long long l = std::min((long long)x1 - x0, (long long)y1 - y0) >> 1;
  l = std::min<long long>(l, r);
  const auto nearest = [l](long long v, long long lo, long long hi) {
    return v < lo + l ? lo + l : std::min(v, hi - l);
  };
  const long long dx = x - nearest(x, x0, x1), dy = y - nearest(y, y0, y1);
  return dx * dx + dy * dy <= l * l;
}

std::string fit_text(const SStyle& style, const std::string& text, int max_width) {
  if (max_width <= 0) return {};
  const auto fits = [&](const std::string& s) {
    return text_width_cached(style.font, s) <= max_width;
  };
  if (fits(text)) return text;
  std::string rest = text;
  if (fits("...")) {
    while (!rest.empty()) {
      rest.pop_back();
      if (fits(rest + "...")) break;
    }
    return rest + "...";
  }
  while (!rest.empty() && !fits(rest)) rest.pop_back();
  return rest;
}

}  // namespace xf
