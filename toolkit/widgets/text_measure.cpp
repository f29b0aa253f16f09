#include "toolkit/widgets/text_measure.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <utility>

#include "toolkit/cache.h"

namespace xf {
namespace {

constexpr std::size_t kMaxUnitsKept = 65536;

// Texts the probe compares the model with, prefix by prefix and from every start: ASCII around
// whole, cut and stray UTF-8 sequences, a long run of continuation bytes and NUL bytes.
const std::string kProbes[] = {
    std::string("Ab\xC3\xA9z\xE2\x82\xAC\xC3\xA9\xC3\x80\x80\x80\x80\x80\x80q\xF0\x9F\x98\x80"
                "\xFF\xC3\t \xE2\x82"),
    std::string("x\0yz\xC3\0\xA9 w", 10),
    std::string("\x80\xBF\xC2\xC2\xA2\xED\xA0\x80\xF4\x90\x80\x80~"),
};

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

int layer_width(XFontStruct* font, const char* text, std::size_t length) {
  return XTextWidth(font, text, int(length));
}

bool model_matches_layer(FontAdvances& advances, const std::string& text) {
  for (std::size_t start = 0; start < text.size(); ++start) {
    PieceWidths piece(advances, text, start);
    while (piece.end() < text.size()) {
      piece.extend();
      if (piece.width() != layer_width(advances.font, text.data() + start, piece.end() - start))
        return false;
    }
  }
  return true;
}

// Every ordered pair of bytes 1..127 in one text, whose width must be the sum of the advances.
bool pairs_add_up(const FontAdvances& advances) {
  std::string pairs;
  long long sum = 0;
  for (int a = 1; a < 128; ++a) {
    for (int b = 1; b < 128; ++b) {
      pairs.push_back(char(a));
      pairs.push_back(char(b));
      sum += advances.ascii[a] + advances.ascii[b];
    }
  }
  return layer_width(advances.font, pairs.data(), pairs.size()) == sum;
}

void probe(FontAdvances& advances) {
  XFontStruct* font = advances.font;
  for (int b = 0; b < 128; ++b) {
    const char c = char(b);
    advances.ascii[b] = layer_width(font, &c, 1);
  }
  advances.nul_stops = layer_width(font, "A\0A", 3) == advances.ascii['A'];
  advances.additive = true;
  advances.widths_grow = std::all_of(std::begin(advances.ascii), std::end(advances.ascii),
                                     [](int advance) { return advance >= 0; });
  bool agrees = pairs_add_up(advances);
  for (const std::string& text : kProbes) agrees = agrees && model_matches_layer(advances, text);
  for (const auto& unit : advances.units)
    if (unit.second < 0) advances.widths_grow = false;
  if (!agrees) {
    advances.additive = false;
    advances.widths_grow = false;
    advances.units.clear();
  }
}

using AdvanceMap = std::map<std::pair<Font, int>, std::unique_ptr<FontAdvances>>;

void forget_all(Display*);

AdvanceMap& advance_map() {
  static AdvanceMap map;
  static const bool watching = (ov_win32_on_close_display(forget_all), true);
  (void)watching;
  return map;
}

void forget_all(Display*) { advance_map().clear(); }

FontAdvances make_fixed_advances() {
  FontAdvances advances;
  advances.additive = true;
  advances.widths_grow = true;
  std::fill(std::begin(advances.ascii), std::end(advances.ascii), 8);
  return advances;
}

}  // namespace

int saturate_width(long long width) { return int(std::clamp<long long>(width, INT_MIN, INT_MAX)); }

FontAdvances& font_advances(XFontStruct* font) {
  if (font == nullptr) {
    static FontAdvances fixed = make_fixed_advances();
    return fixed;
  }
  // A font unknown to the layer is measured from max_bounds.width, so that is part of the key.
  std::unique_ptr<FontAdvances>& slot = advance_map()[{font->fid, font->max_bounds.width}];
  if (!slot || slot->font != font) {
    slot = std::make_unique<FontAdvances>();
    slot->font = font;
    probe(*slot);
  }
  return *slot;
}

PieceWidths::PieceWidths(FontAdvances& advances, const std::string& text, std::size_t start)
    : advances_(advances), text_(text), start_(start), end_(start) {}

void PieceWidths::close_unit() {
  done_ += unit_width_;
  unit_width_ = 0;
  unit_length_ = 0;
}

void PieceWidths::extend() {
  const unsigned char byte = static_cast<unsigned char>(text_[end_]);
  ++end_;
  if (!advances_.additive) {
    // Not a sum: the piece's width is its only bound.
    done_ = text_width_cached(advances_.font, text_.substr(start_, end_ - start_));
    return;
  }
  if (stopped_) return;
  // The 8-pixel table of a missing font counts every byte alike.
  if (byte < 0x80 || advances_.font == nullptr) {
    close_unit();
    if (byte == 0 && advances_.nul_stops) {
      stopped_ = true;
      return;
    }
    done_ += advances_.ascii[byte & 0x7F];
    return;
  }
  if (!continuation(byte) || unit_length_ == 0 || unit_length_ == 4) {
    close_unit();
    unit_start_ = end_ - 1;
  }
  ++unit_length_;
  std::uint64_t key = unit_length_;
  for (std::size_t i = 0; i < unit_length_; ++i)
    key = key << 8 | static_cast<unsigned char>(text_[unit_start_ + i]);
  auto it = advances_.units.find(key);
  if (it == advances_.units.end()) {
    if (advances_.units.size() >= kMaxUnitsKept) advances_.units.clear();
    it = advances_.units
             .emplace(key, layer_width(advances_.font, text_.data() + unit_start_, unit_length_))
             .first;
    if (it->second < 0) advances_.widths_grow = false;
  }
  unit_width_ = it->second;
}

long long piece_width(FontAdvances& advances, const std::string& text, std::size_t start,
                      std::size_t end) {
  if (!advances.additive) return text_width_cached(advances.font, text.substr(start, end - start));
  PieceWidths piece(advances, text, start);
  while (piece.end() < end) piece.extend();
  return piece.width();
}

}  // namespace xf
