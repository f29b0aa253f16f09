// Fonts and glyphs: faces found through fontconfig and rasterised by FreeType, anti-aliased and
// blended into a surface in the text colour. The background is never painted.
#pragma once

#include <memory>
#include <string>

#include "winx11/platform/raster.h"

namespace platform {

struct FontRequest {
  bool monospace = false;  // the system's monospace face, else its sans face
  int pixel_height = 13;   // character (em) height in pixels
  bool bold = false;
  bool italic = false;
};

struct FontMetrics {
  int ascent = 0;
  int descent = 0;
  int ave_char_width = 0;
  int max_char_width = 0;
};

struct TextFont;
struct TextFontDeleter {
  void operator()(TextFont* font) const;
};
using TextFontPtr = std::unique_ptr<TextFont, TextFontDeleter>;

// Null when no face can be found or opened.
TextFontPtr open_font(const FontRequest& request);
FontMetrics font_metrics(const TextFont& font);
// The advance width of the whole text in pixels.
int text_width(const TextFont& font, const std::u16string& text);
// Draws with the state's font (the stock font, the sans face at 13 pixels, when none is
// selected), text colour, alignment and clip; nothing when no face can be opened.
void draw_text(Surface& s, int x, int y, const std::u16string& text);

}  // namespace platform
