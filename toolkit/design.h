// The process-wide design record: whether the rounded, shaded look is on and its measures.
#pragma once

#include "themes/themes.h"
#include "toolkit/srgb.h"

namespace xf {

struct Design {
  bool applied = false;             // the rounded, polished design is in force
  double radius_scale_large = 1.1;  // corner-radius factor for large surfaces
  double radius_scale_small = 0.5;  // corner-radius factor for small controls
  double pad_scale = 0.9;           // content padding as a fraction of the base radius
  int base_radius = 16;             // pixels
  int card_border = 1;              // width of a card's outline band
  int shadow_dy = 6;                // downward offset of a card's drop shadow
  int shadow_blur = 16;             // fall-off distance of the drop shadow
  double shadow_alpha = 0.45;       // 0.45 dark theme, 0.18 light theme
  double lighten = 0.07;            // gradient top, toward white
  double darken = 0.05;             // gradient bottom, toward black
  Srgb backdrop{13, 17, 23};        // colour assumed behind a card
};

Design& design_ref();

// True while the design is applied and ORVANE_ROUNDED is not "0" or "off" (read on every call).
bool rounded_active();

// Corner radius for a w x h rectangle whose radius should be at least `min_radius` before scaling.
int radius_for(int w, int h, int min_radius);

// Content padding: lround(clamp(base_radius, 0, 40) * pad_scale).
int design_pad();

}  // namespace xf

// Turns the chosen theme (null: none) into the design record, unless ORVANE_ROUNDED switches it
// off.
void ov_apply_design(const OvTheme* theme);
