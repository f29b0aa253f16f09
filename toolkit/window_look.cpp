/*
 * Turns a theme, or the lack of one, into style rows, registers them with a style manager, and
 * finds the pixel for the window's background. A null theme selects the fixed grey row and the
 * white pixel. The dark row is the same under every theme, while the hint is derived from
 * whichever default row was chosen.
 */
#include "toolkit/window_look.h"

namespace xf {

namespace {

// One row a style: name, background, pressed background, border, text.
struct StyleRow {
  const char* name;
  Srgb bg, active, border, text;
};

constexpr StyleRow kGreyDefault = {
    "default", {225, 225, 225}, {120, 120, 120}, {60, 60, 60}, {20, 20, 20}};
constexpr StyleRow kDark = {"dark", {45, 45, 48}, {20, 20, 22}, {200, 200, 200}, {240, 240, 240}};
constexpr int kRadius = 6;
constexpr int kLineWidth = 1;

StyleRow themed_default(const OvTheme& theme) {
  return {"default", srgb(theme.panel), srgb(theme.border), srgb(theme.fg), srgb(theme.fg)};
}

void add(SStyle_Manager& styles, const StyleRow& row, const char* font = kInterfaceFont) {
  styles.add_style_ex(row.name, row.bg, row.active, row.border, row.text, kRadius, kLineWidth,
                      font);
}

}  // namespace

Srgb srgb(const OvRgb& colour) { return Srgb{colour.r, colour.g, colour.b}; }

void add_window_styles(SStyle_Manager& styles, const OvTheme* theme) {
  StyleRow normal = theme ? themed_default(*theme) : kGreyDefault;
  add(styles, normal);
  add(styles, kDark);
  StyleRow hint = normal;
  hint.name = "hint";
  add(styles, hint, kHintFont);
  // current is an index, so the position is looked up by name; if no item is called "default",
  // current keeps its value.
  for (std::size_t i = 0; i < styles.items.size(); ++i) {
    if (styles.items[i].name == "default") {
      styles.current = static_cast<int>(i);
      break;
    }
  }
}

std::uint32_t window_background(Display* display, int screen, const OvTheme* theme) {
  if (theme == nullptr) return OVXWhitePixel(display, screen);
  XColor colour{};
  // 257 maps the 8-bit range exactly onto 16 bits: 0 stays 0, 255 becomes 65535, and 0x28 becomes
  // 0x2828.
  colour.red = static_cast<unsigned short>(theme->bg.r * 257);
  colour.green = static_cast<unsigned short>(theme->bg.g * 257);
  colour.blue = static_cast<unsigned short>(theme->bg.b * 257);
  colour.flags = DoRed | DoGreen | DoBlue;
  if (!XAllocColor(display, OVXDefaultColormap(display, screen), &colour))
    return OVXWhitePixel(display, screen);
  return colour.pixel;
}

}  // namespace xf
