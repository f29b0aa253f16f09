/*
 * Keeps one design record and derives corner radii and padding from it. ov_apply_design rewrites
 * it from a theme; before that the defaults apply and rounded_active is false.
 */
#include "toolkit/design.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "toolkit/window_look.h"

namespace {

// ORVANE_ROUNDED switches the look off only with exactly "0" or "off".
bool rounding_disabled_by_env() {
  const char* value = std::getenv("ORVANE_ROUNDED");
  return value && (std::strcmp(value, "0") == 0 || std::strcmp(value, "off") == 0);
}

}  // namespace

namespace xf {

Design& design_ref() {
  static Design design;
  return design;
}

bool rounded_active() { return design_ref().applied && !rounding_disabled_by_env(); }

int radius_for(int w, int h, int min_radius) {
  const Design& d = design_ref();
  int r = std::min(std::max(d.base_radius, min_radius), 40);
  // With the defaults and min_radius 0, 300 x 40 gives lround(16 * 1.1) = 18, while 100 x 12 gives
  // 8, cut to 6 by half the height.
  double factor = (h >= 90 || w >= 300) ? d.radius_scale_large : d.radius_scale_small;
  int scaled = static_cast<int>(std::lround(r * factor));
  int half = std::min(w, h) / 2;
  return std::max(0, std::min(scaled, half));
}

int design_pad() {
  const Design& d = design_ref();
  return static_cast<int>(std::lround(std::clamp(d.base_radius, 0, 40) * d.pad_scale));
}

}  // namespace xf

void ov_apply_design(const OvTheme* theme) {
  // An early return keeps the previous record, its applied flag included.
  if (!theme || rounding_disabled_by_env()) return;
  xf::Design& d = xf::design_ref();
  d = xf::Design{};
  d.applied = true;
  d.shadow_alpha = theme->dark ? 0.45 : 0.18;
  d.backdrop = xf::srgb(theme->bg);
}
