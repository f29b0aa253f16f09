// Fonts by X name: an XLFD or an alias is mapped onto the monospaced or the proportional face
// with the requested pixel size, weight and slant; strings are measured and drawn as UTF-8.
#include <algorithm>
#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "winx11/x11_internal.h"

namespace winx11 {

namespace {

constexpr int kDefaultPixelSize = 13;
// Larger requests would only make glyph bitmaps no window can show; they fail like any other
// font that cannot be made.
constexpr int kMaxPixelSize = 1024;

std::vector<std::string> split_fields(const std::string& name) {
  std::vector<std::string> fields(1);
  for (char c : name) {
    if (c == '-') {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  return fields;
}

// The leading decimal digits of text; 0 when there are none. Saturates rather than overflows.
int leading_number(const std::string& text) {
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = std::min<long long>(value * 10 + (c - '0'), 1LL << 31);
  }
  return int(std::min<long long>(value, 0x7FFFFFFF));
}

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

platform::FontRequest parse_font_name(const char* raw_name) {
  const std::string name = raw_name ? raw_name : "fixed";
  std::string lower = name;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  const std::vector<std::string> fields = split_fields(name);

  platform::FontRequest request;
  const int size = fields.size() >= 8 ? leading_number(fields[7]) : 0;
  request.pixel_height = size > 0 ? size : kDefaultPixelSize;
  request.monospace =
      contains(lower, "fixed") || contains(lower, "courier") || contains(lower, "mono");
  request.bold = contains(lower, "bold");
  request.italic =
      contains(lower, "-i-") || contains(lower, "italic") || contains(lower, "oblique");
  return request;
}

}  // namespace winx11

using namespace winx11;

XFontStruct* XLoadQueryFont(Display*, const char* name) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  const platform::FontRequest request = parse_font_name(name);
  if (request.pixel_height > kMaxPixelSize) return nullptr;
  platform::TextFontPtr font = platform::open_font(request);
  if (!font) return nullptr;

  const platform::FontMetrics m = platform::font_metrics(*font);
  const int m_advance = platform::text_width(*font, u"M");
  auto info = std::make_unique<XFontStruct>();
  info->fid = g_next_font++;
  info->min_char_or_byte2 = 32;
  info->max_char_or_byte2 = 255;
  info->min_bounds.width = request.monospace ? m_advance : m.ave_char_width;
  info->max_bounds.width = request.monospace ? m_advance : m.max_char_width;
  info->min_bounds.ascent = info->max_bounds.ascent = m.ascent;
  info->min_bounds.descent = info->max_bounds.descent = m.descent;
  info->ascent = m.ascent;
  info->descent = m.descent;

  XFontStruct* result = info.get();
  g_fonts[result->fid] = FontImpl{std::move(font), std::move(info)};
  return result;
}

int XFreeFont(Display*, XFontStruct* font_struct) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  if (!font_struct) return 0;
  g_fonts.erase(font_struct->fid);
  return 1;
}

int XTextWidth(XFontStruct* font_struct, const char* string, int count) {
  if (!font_struct || !string || count <= 0) return 0;
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  auto it = g_fonts.find(font_struct->fid);
  if (it == g_fonts.end() || !it->second.hfont) {
    // A copy of a struct whose font is gone; the product is kept within an int.
    const long long width = (long long)count * font_struct->max_bounds.width;
    return int(std::clamp<long long>(width, INT_MIN, INT_MAX));
  }
  return platform::text_width(*it->second.hfont, widen(string, count));
}

int XDrawString(Display*, Drawable d, GC gc_arg, int x, int y, const char* string, int length) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  DrawableImpl* drawable = find_drawable(d);
  _XGC* gc = gc_or_default(gc_arg);
  if (!drawable || !drawable->surface || !gc || !string || length < 0) return 0;
  Applied applied = apply_gc(*drawable, *gc, false);
  drawable->surface->state.align = platform::TextAlign::baseline;
  platform::draw_text(*drawable->surface, x, y, widen(string, length));
  return 1;
}

int XDrawImageString(Display* display, Drawable d, GC gc, int x, int y, const char* string,
                     int length) {
  return XDrawString(display, d, gc, x, y, string, length);
}
