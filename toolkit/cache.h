// The toolkit's process-wide caches for fonts, text widths and colours, the retained scene that
// answers exposes, and the render mode. GUI thread only; nothing here takes a lock.
//
// Closing a display frees its fonts and drawables and lets ids start again at 1, so the caches
// forget that display's fonts and colours and the retained scene is emptied at that moment.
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

// An off-screen copy of the window, refreshed after every full redraw, that exposes are served
// from. Empty, then armed at the first expose, then valid at the next capture.
struct RetainedScene {
  Pixmap pixmap = 0;  // 0: none
  int width = 0;      // the size the pixmap was made for
  int height = 0;
  bool valid = false;  // the pixmap holds a complete, current image of the window
  bool armed = false;  // an expose has been handled, so the window is on screen
  Window window = 0;   // the window the pixmap belongs to
};
RetainedScene& retained_scene();

// Repaints the exposed rectangle of window from the retained scene; false when the window must
// be redrawn instead (immediate mode, no valid scene, another window or size, a failed copy).
bool retained_present(Display* display, Window window, int x, int y, int w, int h);

// Copies the freshly drawn window into the retained scene, once an expose has armed it.
void retained_capture(Display* display, Window window);

}  // namespace xf
