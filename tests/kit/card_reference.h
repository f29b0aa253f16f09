// The card rules written out once more, pixel by pixel and without shortcuts, for the expected
// values of the card tests.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/card_render.h"

namespace card_reference {

// Image pixel (i, j) of the alpha (0xAARRGGBB) or the opaque (0x00RRGGBB) rendering of an
// in-range spec.
std::uint32_t alpha_pixel(const xf::CardSpec& spec, int i, int j);
std::uint32_t opaque_pixel(const xf::CardSpec& spec, int i, int j);
int pad(const xf::CardSpec& spec);

// (card.c * a + under.c * (255 - a)) / 255 per channel.
std::uint32_t over(std::uint32_t card, std::uint32_t under);

// A width x height drawable filled with `under` after a card of `spec` was put with its image's
// top-left corner at (ox, oy).
std::vector<std::uint32_t> composed(const xf::CardSpec& spec, int ox, int oy, int width, int height,
                                    std::uint32_t under);

}  // namespace card_reference
