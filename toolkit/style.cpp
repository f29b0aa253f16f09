#include "toolkit/style.h"

#include <cstdio>

#include "toolkit/cache.h"

namespace {

// The requested font, then the two that every display is expected to have.
XFontStruct* load_with_fallbacks(Display* display, const std::string& font_name) {
  for (const std::string& name : {font_name, std::string("fixed"), std::string("helvetica")})
    if (XFontStruct* font = xf::load_font_cached(display, name)) return font;
  return nullptr;
}

}  // namespace

void SStyle_Manager::add_style_ex(std::string name, Srgb bg, Srgb active, Srgb border, Srgb text,
                                  int radius, int line_width, std::string font_name) {
  auto pixel = [this](Srgb c) { return xf::alloc_color_cached(display, screen, c.r, c.g, c.b); };
  SStyle style;
  style.bg_pixel = pixel(bg);
  style.active_pixel = pixel(active);
  style.border_pixel = pixel(border);
  style.text_pixel = pixel(text);
  style.bg_color = bg;
  style.active_color = active;
  style.border_color = border;
  style.text_color = text;
  style.valid = true;
  style.radius = radius;
  style.line_width = line_width;
  style.name = std::move(name);
  style.font = load_with_fallbacks(display, font_name);
  if (!style.font) {
    std::printf("Failed to load any font (tried: %s%sfixed, helvetica)\n", font_name.c_str(),
                font_name.empty() ? "" : ", ");
    return;
  }
  items.push_back(std::move(style));
}

SStyle SStyle_Manager::resolve(const std::string& name) {
  if (!name.empty())
    for (const SStyle& style : items)
      if (style.name == name) return style;
  if (items.empty()) return SStyle{};
  if (current < 0 || current >= int(items.size())) current = 0;
  return items[std::size_t(current)];
}
