// Widths keyed by the font's id and the whole text. Long texts make long keys (a text view
// measures the rest of every row of a one-line report), so the cache is bounded in key bytes as
// well as in entries; passing either bound empties it completely.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <unordered_map>

#include "toolkit/cache.h"

namespace xf {
namespace {

constexpr std::size_t kMaxEntries = 8192;
constexpr std::size_t kMaxKeyBytes = std::size_t(8) << 20;

struct WidthCache {
  std::unordered_map<std::string, int> widths;
  std::size_t key_bytes = 0;
  std::string key;  // built in place for every look-up, so a hit allocates nothing
};

WidthCache& width_cache() {
  static WidthCache cache;
  return cache;
}

int saturate(long long width) { return int(std::clamp<long long>(width, INT_MIN, INT_MAX)); }

// XTextWidth counts in int, so a longer text is measured in pieces that end before a UTF-8 lead
// byte, which keeps every character whole.
int measure(XFontStruct* font, const std::string& text) {
  long long width = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.size();
    if (end - start > std::size_t(INT_MAX)) {
      end = start + std::size_t(INT_MAX);
      while (end > start + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    }
    width += XTextWidth(font, text.data() + start, int(end - start));
    start = end;
  }
  return saturate(width);
}

void build_key(std::string& key, Font fid, const std::string& text) {
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, fid).ptr;
  key.assign(digits, end);
  key.push_back('\0');
  key.append(text);
}

}  // namespace

int text_width_cached(XFontStruct* font, const std::string& text) {
  if (!font) return saturate(8LL * (long long)text.size());
  if (caching_off()) return measure(font, text);
  WidthCache& cache = width_cache();
  build_key(cache.key, font->fid, text);
  auto it = cache.widths.find(cache.key);
  if (it != cache.widths.end()) return it->second;

  const int width = measure(font, text);
  if (cache.key.size() > kMaxKeyBytes) {
    // Would fill the budget on its own: measured, not kept, and the look-up key's room is given
    // back, since no later hit can need that much.
    std::string().swap(cache.key);
    return width;
  }
  if (cache.widths.size() > kMaxEntries || cache.key_bytes + cache.key.size() > kMaxKeyBytes) {
    cache.widths.clear();
    cache.key_bytes = 0;
  }
  cache.key_bytes += cache.key.size();
  cache.widths.emplace(cache.key, width);
  return width;
}

}  // namespace xf
