// Colours on the one 24-bit TrueColor visual: pixels are computed from components, and a small
// table names a few colours. No colormap exists, so nothing here takes the layer's lock.
#include <map>
#include <string>

#include "winx11/x11_internal.h"

namespace {

// Keeps the high byte of each 16-bit component: red 0xFFFF, green 0x8000, blue 0x00FF gives
// 0xFF8000, because blue's low byte is dropped.
std::uint32_t pixel_of(unsigned red, unsigned green, unsigned blue) {
  return (red >> 8) << 16 | (green >> 8) << 8 | (blue >> 8);
}

// Multiplying by 257 repeats the byte in both halves, so 0x80 becomes 0x8080 and 0xFF becomes the
// full 0xFFFF. pixel_of then gives back the same 24 bits.
void set_components(XColor& color, std::uint32_t pixel) {
  color.red = static_cast<unsigned short>(((pixel >> 16) & 0xFF) * 257);
  color.green = static_cast<unsigned short>(((pixel >> 8) & 0xFF) * 257);
  color.blue = static_cast<unsigned short>((pixel & 0xFF) * 257);
}

const std::map<std::string, std::uint32_t>& named() {
  // Built on the first call. C++ makes that initialisation thread-safe, which matters because no
  // lock is held here.
  static const std::map<std::string, std::uint32_t> table{
      {"black", 0x000000}, {"white", 0xFFFFFF},  {"red", 0xFF0000},    {"green", 0x00FF00},
      {"blue", 0x0000FF},  {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF},   {"magenta", 0xFF00FF},
      {"gray", 0x808080},  {"grey", 0x808080},   {"orange", 0xFFA500}, {"purple", 0x800080},
  };
  return table;
}

}  // namespace

Status XAllocColor(Display*, Colormap, XColor* color) {
  if (!color) return 0;
  // The components stay as requested; XQueryColor gives the values the pixel really carries.
  color->pixel = pixel_of(color->red, color->green, color->blue);
  return 1;
}

int XQueryColor(Display*, Colormap, XColor* color) {
  if (!color) return 0;
  set_components(*color, color->pixel);
  return 1;
}

Status XAllocNamedColor(Display*, Colormap, const char* color_name, XColor* screen_def,
                        XColor* exact_def) {
  auto it = named().find(color_name ? color_name : "");
  const bool found = it != named().end();
  const std::uint32_t pixel = found ? it->second & 0x00FFFFFF : 0;
  // An unknown name still fills both outputs, with black; only the return value tells it apart
  // from "black".
  for (XColor* out : {screen_def, exact_def}) {
    if (!out) continue;
    out->pixel = pixel;
    set_components(*out, pixel);
  }
  return found ? 1 : 0;
}
