// Card images: an anti-aliased rounded box with a vertical two-colour gradient, a thin outline
// band that fades into a border colour and an optional soft drop shadow below it, rendered in
// software from a signed-distance function.
//
// Layout: the card sits inside a margin `pad` on every side (|shadow_dy| + shadow_blur + 2 with a
// shadow, else 2), so an image is (w + 2 pad) x (h + 2 pad) words, row by row; pixel (i, j) is
// card point (i - pad, j - pad). Words are 0xAARRGGBB in the alpha rendering and 0x00RRGGBB in
// the opaque one.
//
// Limits: sizes, border and blur below 0 count as 0, the radius is cut to 0..min(w, h) / 2 and
// the shadow opacity to 0..1 (NaN: no shadow); channels outside 0..255 are clamped when they are
// packed. A padded image beyond kCardMaxPixels pixels or kCardMaxSide pixels a side is declined:
// the renderers return an empty image with width and height 0.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/srgb.h"

namespace xf {

constexpr long long kCardMaxPixels = 16LL * 1024 * 1024;
constexpr long long kCardMaxSide = 16384;

struct Card {
  int w = 0, h = 0;         // card size in pixels
  int radius = 0;           // corner radius
  int border_width = 0;     // outline band; 0 or less: none
  int shadow_dy = 0;        // downward offset of the shadow
  int shadow_blur = 0;      // fall-off distance of the shadow edge
  double shadow_alpha = 0;  // shadow opacity; 0 or less: no shadow
  Srgb top;                 // fill of the card's first row
  Srgb bottom;              // fill of the card's last row
  Srgb border;              // colour the band fades to at the edge
  Srgb backdrop;            // assumed behind the card (opaque rendering only)
};

// The card within the limits above; -0.0, NaN and non-positive opacities all become 0.0.
Card normalised(const Card& card);

// The margin around the card (of the normalised card), in 64 bits: a blur or offset near the
// int limits must not wrap.
long long card_pad(const Card& card);

// The alpha image; width and height receive its size.
std::vector<std::uint32_t> render_card_rgba(const Card& card, int& width, int& height);

// The opaque image composed over card.backdrop; width and height receive its size.
std::vector<std::uint32_t> render_card(const Card& card, int& width, int& height);

}  // namespace xf
