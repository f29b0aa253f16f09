/*
 * Turns a card request into a stored image plus measurements of where that image is visible and
 * opaque. The request is normalised into a key and looked up; a miss is rendered from that key,
 * scanned row by row and inserted. Eviction drops all entries at once, which invalidates every
 * pointer handed out before it. The map is shared without a lock.
 */
#include "toolkit/card_cache.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace xf {

namespace {

bool same(const Srgb& a, const Srgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Channels beyond 255 could collide (g = 256 packs like r = 1), which is harmless because equality
// compares them separately.
std::uint64_t packed(const Srgb& c) {
  return std::uint64_t(std::int64_t(c.r) * 65536 + std::int64_t(c.g) * 256 + c.b);
}

// Runs of [2,6), [0,8), [0,8), [0,8), [2,6) over five rows start at row 2 and give columns 0 to 8,
// rows 1 to 4, ends exclusive.
void measure_solid(CachedCard& card) {
  if (card.height == 0) return;
  const int middle = card.height / 2;
  const OpaqueRun run = card.opaque[std::size_t(middle)];
  if (run.x0 == run.x1) return;
  const auto spans = [&](int j) {
    const OpaqueRun& r = card.opaque[std::size_t(j)];
    return r.x0 <= run.x0 && r.x1 >= run.x1;
  };
  int top = middle, bottom = middle + 1;
  while (top > 0 && spans(top - 1)) --top;
  while (bottom < card.height && spans(bottom)) ++bottom;
  card.solid_x0 = run.x0;
  card.solid_x1 = run.x1;
  card.solid_y0 = top;
  card.solid_y1 = bottom;
}

// The bounding box of the non-transparent pixels and each row's opaque run.
void measure(CachedCard& card) {
  card.opaque.assign(std::size_t(card.height), OpaqueRun{});
  // Starts inverted, so an image with no visible pixel fails x0 < x1 below and keeps its zero box.
  int x0 = card.width, y0 = card.height, x1 = 0, y1 = 0;
  for (int j = 0; j < card.height; ++j) {
    const std::uint32_t* row = card.pixels.data() + std::size_t(j) * std::size_t(card.width);
    const auto visible = [](std::uint32_t p) { return (p >> 24) != 0; };
    const std::uint32_t* first = std::find_if(row, row + card.width, visible);
    if (first == row + card.width) continue;
    // The reverse search's base() is one past the last visible pixel: pixels 2 to 5 give first 2,
    // last 6.
    const std::uint32_t* last = std::find_if(std::make_reverse_iterator(row + card.width),
                                             std::make_reverse_iterator(first), visible)
                                    .base();
    x0 = std::min(x0, int(first - row));
    x1 = std::max(x1, int(last - row));
    y0 = std::min(y0, j);
    y1 = j + 1;
    const auto opaque = [](std::uint32_t p) { return (p >> 24) == 0xFF; };
    // Only the row's first opaque run counts: alphas FF FF 80 FF record [0,2).
    const std::uint32_t* run = std::find_if(first, last, opaque);
    const std::uint32_t* run_end = std::find_if_not(run, last, opaque);
    card.opaque[std::size_t(j)] = OpaqueRun{int(run - row), int(run_end - row)};
  }
  if (x0 < x1) {
    card.box_x0 = x0;
    card.box_y0 = y0;
    card.box_x1 = x1;
    card.box_y1 = y1;
  }
  measure_solid(card);
}

}  // namespace

// A NaN shadow_alpha is unequal even to itself, so keys must come from card_key() to be found
// again.
bool CardKey::operator==(const CardKey& o) const {
  const Card &a = card, &b = o.card;
  return a.w == b.w && a.h == b.h && a.radius == b.radius && a.border_width == b.border_width &&
         a.shadow_dy == b.shadow_dy && a.shadow_blur == b.shadow_blur &&
         a.shadow_alpha == b.shadow_alpha && same(a.top, b.top) && same(a.bottom, b.bottom) &&
         same(a.border, b.border) && same(a.backdrop, b.backdrop);
}

CardKey card_key(const Card& card) { return CardKey{normalised(card)}; }

std::size_t CardKeyHash::operator()(const CardKey& key) const {
  const Card& s = key.card;
  std::uint64_t alpha_bits;
  std::memcpy(&alpha_bits, &s.shadow_alpha, sizeof alpha_bits);
  const std::uint64_t fields[] = {std::uint64_t(s.w),
                                  std::uint64_t(s.h),
                                  std::uint64_t(s.radius),
                                  std::uint64_t(s.border_width),
                                  std::uint64_t(s.shadow_dy),
                                  std::uint64_t(s.shadow_blur),
                                  alpha_bits,
                                  packed(s.top),
                                  packed(s.bottom),
                                  packed(s.border),
                                  packed(s.backdrop)};
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::uint64_t f : fields) {
    h ^= f;
    h *= 0x100000001b3ull;
  }
  return std::size_t(h);
}

CardCache& card_cache() {
  static CardCache cache;
  return cache;
}

const CachedCard* cached_card(const Card& card) {
  CardCache& cache = card_cache();
  CardKey key = card_key(card);
  auto found = cache.entries.find(key);
  if (found != cache.entries.end()) return &found->second;

  CachedCard cached;
  cached.pixels = render_card_rgba(key.card, cached.width, cached.height);
  // A declined card is not stored, so asking again renders again.
  if (cached.pixels.empty()) return nullptr;
  cached.pad = int(card_pad(key.card));
  measure(cached);
  const std::size_t bytes = cached.pixels.size() * sizeof(std::uint32_t);
  // Sizes are checked before inserting, so 1025 entries can exist, and a single image over the
  // byte limit is still stored after the clear. With 4,000,000-byte images, the seventeenth
  // empties the cache.
  if (cache.entries.size() > kCardCacheEntries || cache.pixel_bytes + bytes > kCardCacheBytes) {
    cache.entries.clear();
    cache.pixel_bytes = 0;
  }
  cache.pixel_bytes += bytes;
  // Map nodes stay put on rehashing, so the address survives later insertions until a clear.
  return &cache.entries.emplace(std::move(key), std::move(cached)).first->second;
}

}  // namespace xf
