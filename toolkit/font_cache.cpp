#include <iterator>

#include "toolkit/cache.h"

namespace xf {
namespace {

// The display's fonts are freed as it closes.
void forget_fonts_of(Display* display) {
  FontCache& cache = font_cache();
  for (auto it = cache.begin(); it != cache.end();)
    it = it->first.first == display ? cache.erase(it) : std::next(it);
}

}  // namespace

FontCache& font_cache() {
  static FontCache cache;
  static const bool watching = (ov_win32_on_close_display(forget_fonts_of), true);
  (void)watching;
  return cache;
}

XFontStruct* load_font_cached(Display* display, const std::string& name) {
  if (name.empty()) return nullptr;
  const bool caching = !caching_off();
  if (caching) {
    auto it = font_cache().find({display, name});
    if (it != font_cache().end()) return it->second;
  }
  XFontStruct* font = XLoadQueryFont(display, name.c_str());
  if (font && caching) font_cache()[{display, name}] = font;
  return font;
}

}  // namespace xf
