// Widths of many prefixes of one text in a single pass, each equal to what xf::text_width_cached
// gives for that prefix, so that the entry and the text view can measure a long text without
// measuring it again for every byte or every row.
//
// Why a pass can stand in for measuring: the windowing layer decodes a text as UTF-8 and adds up
// the advances of its characters. UTF-8 resynchronises at every byte below 0x80 or from 0xC0 up,
// and after at most three continuation bytes, so a text splits at those bytes into short units
// whose widths add up; a byte below 0x80 is a unit of its own with a fixed advance, a longer unit
// is measured on its own (and remembered). A NUL byte ends what the layer measures. Each font is
// probed once to confirm that its widths really add up that way; a font that fails has every
// piece measured whole, which is slow but exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "winx11/x11_win32.h"

namespace xf {

struct FontAdvances {
  XFontStruct* font = nullptr;  // null: 8 pixels a byte, every byte
  bool additive = false;        // false: measure every piece whole
  bool nul_stops = false;       // a NUL byte ends the measured text (the layer's own fonts)
  // No advance met is negative, so a longer piece is never narrower than its completed units.
  bool widths_grow = false;
  int ascii[128] = {};  // advance of each byte below 0x80
  // Widths of the units of high bytes met so far, keyed by their length and bytes.
  std::unordered_map<std::uint64_t, int> units;
};

// The advances of font, probed on first use; null gives the 8-pixel table. Forgotten when a
// display closes, since its fonts go with it.
FontAdvances& font_advances(XFontStruct* font);

// int range of a 64-bit width, as text_width_cached saturates.
int saturate_width(long long width);

// The width of text[start, end()) for end() = start, start + 1, ... up to the text's end.
class PieceWidths {
 public:
  PieceWidths(FontAdvances& advances, const std::string& text, std::size_t start);

  std::size_t end() const { return end_; }
  // text_width_cached of text[start, end()), in 64 bits.
  long long width() const { return done_ + unit_width_; }
  // The width of the units already complete; with widths_grow, no longer piece is narrower.
  long long completed() const { return done_; }
  // Takes one more byte; end() must be below the text's length.
  void extend();

 private:
  void close_unit();

  FontAdvances& advances_;
  const std::string& text_;
  std::size_t start_;
  std::size_t end_;
  long long done_ = 0;          // completed units
  std::size_t unit_start_ = 0;  // the open unit of high bytes, when unit_length_ > 0
  std::size_t unit_length_ = 0;
  int unit_width_ = 0;
  bool stopped_ = false;  // a NUL byte was met and the font stops there
};

// text_width_cached of text[start, end), in 64 bits, in one pass.
long long piece_width(FontAdvances& advances, const std::string& text, std::size_t start,
                      std::size_t end);

}  // namespace xf
