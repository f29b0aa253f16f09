// The toolkit's process-wide caches for fonts, text widths and colours, and the render mode. GUI
// thread only; nothing here takes a lock.
//
// Closing a display frees its fonts and lets ids start again at 1, so the caches forget that
// display's fonts and colours at that moment.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "toolkit/render_mode.h"
#include "winx11/x11_win32.h"

namespace xf {

// -1 until decided, then 1 (caching off) or 0; tests may set it.
int& no_cache();

// Whether the caches are switched off: the first call reads ORVANE_NO_CACHE ("1" or "on": off),
// later calls never read it again.
bool caching_off();

// Fonts loaded by name on a display; only successful loads are stored, and the toolkit never
// frees them.
using FontCache = std::map<std::pair<Display*, std::string>, XFontStruct*>;
FontCache& font_cache();

// The font of that name on the display, loaded once while caching is on; null for an empty name
// and when the font does not load (a failure is asked again next time).
XFontStruct* load_font_cached(Display* display, const std::string& name);

// The text's width in pixels in font; a null font counts 8 pixels a byte. Widths beyond the int
// range give INT_MAX.
int text_width_cached(XFontStruct* font, const std::string& text);

// The pixel of the colour (each channel taken modulo 256, so -1 is 255) on the screen's default
// colormap; the black pixel when it cannot be allocated.
std::uint32_t alloc_color_cached(Display* display, int screen, int r, int g, int b);

}  // namespace xf
