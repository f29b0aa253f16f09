// The process-wide cache of rendered cards, keyed by everything that shapes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "toolkit/card_render.h"

namespace xf {

// The card as the renderer reads it (normalised), so that -0.0 and 0.0, and every NaN, make
// one key; equal when every field is equal.
struct CardKey {
  Card card;
  bool operator==(const CardKey& other) const;
};
CardKey card_key(const Card& card);

// 64-bit FNV-1a over the fields, each colour packed as r * 65536 + g * 256 + b.
struct CardKeyHash {
  std::size_t operator()(const CardKey& key) const;
};

// The fully opaque run of one image row, [x0, x1); empty when x0 == x1.
struct OpaqueRun {
  int x0 = 0, x1 = 0;
};

struct CachedCard {
  std::vector<std::uint32_t> pixels;  // the alpha image
  int width = 0, height = 0;
  int pad = 0;
  // The smallest rectangle [box_x0, box_x1) x [box_y0, box_y1) holding every pixel that is not
  // fully transparent; empty (all 0) for an image without one.
  int box_x0 = 0, box_y0 = 0, box_x1 = 0, box_y1 = 0;
  std::vector<OpaqueRun> opaque;  // one per image row
  // A rectangle of fully opaque pixels, [solid_x0, solid_x1) x [solid_y0, solid_y1): the middle
  // row's opaque run, over every row around it whose run spans it. Empty (all 0) without one.
  int solid_x0 = 0, solid_y0 = 0, solid_x1 = 0, solid_y1 = 0;
};

// Before an insertion the cache is emptied completely when it holds more than kCardCacheEntries
// cards, or when the new card would take its pixels beyond kCardCacheBytes. ORVANE_NO_CACHE
// does not switch it off.
constexpr std::size_t kCardCacheEntries = 1024;
constexpr std::size_t kCardCacheBytes = std::size_t(64) * 1024 * 1024;

struct CardCache {
  std::unordered_map<CardKey, CachedCard, CardKeyHash> entries;
  std::size_t pixel_bytes = 0;  // the entries' pixels together
};
CardCache& card_cache();

// The cached image of `card`, rendered and inserted on a miss; null when the renderer declines it.
// The pointer stays valid until the next call.
const CachedCard* cached_card(const Card& card);

}  // namespace xf
