/*
 * Serves repeated colour requests from a map of pixels that XAllocColor granted earlier. Entries
 * for a display stay until forget_colours_of runs for it; with caching off, the map is neither
 * read nor written.
 */
#include <iterator>
#include <tuple>

#include "toolkit/cache.h"

namespace xf {
namespace {

// (display, screen, 0xRRGGBB) to the allocated pixel; only successful allocations are stored.
using ColourKey = std::tuple<Display*, int, std::uint32_t>;
using ColourCache = std::map<ColourKey, std::uint32_t>;

ColourCache& colour_cache();

void forget_colours_of(Display* display) {
  ColourCache& cache = colour_cache();
  for (auto it = cache.begin(); it != cache.end();)
    it = std::get<0>(it->first) == display ? cache.erase(it) : std::next(it);
}

ColourCache& colour_cache() {
  static ColourCache cache;
  // A static initialiser runs once, so the callback is registered a single time, on first use.
  static const bool watching = (ov_win32_on_close_display(forget_colours_of), true);
  (void)watching;
  return cache;
}

}  // namespace

std::uint32_t alloc_color_cached(Display* display, int screen, int r, int g, int b) {
  // Only the low 8 bits of a channel count: 256 becomes 0 and -1 becomes 255.
  const std::uint32_t packed =
      std::uint32_t(r & 255) << 16 | std::uint32_t(g & 255) << 8 | std::uint32_t(b & 255);
  const bool caching = !caching_off();
  const ColourKey key{display, screen, packed};
  if (caching) {
    auto it = colour_cache().find(key);
    if (it != colour_cache().end()) return it->second;
  }
  XColor colour{};
  colour.red = static_cast<unsigned short>((r & 255) << 8);
  colour.green = static_cast<unsigned short>((g & 255) << 8);
  colour.blue = static_cast<unsigned short>((b & 255) << 8);
  colour.flags = DoRed | DoGreen | DoBlue;
  // Black from a failed allocation is not stored, so the next call asks again.
  if (!XAllocColor(display, OVXDefaultColormap(display, screen), &colour))
    return OVXBlackPixel(display, screen);
  if (caching) colour_cache()[key] = colour.pixel;
  return colour.pixel;
}

}  // namespace xf
