// Glyphs through FreeType. A request picks the system's monospace or sans face; a character that
// face lacks comes from the first fallback face that has it, at the same pixel size and on the
// same baseline, while the font's metrics stay the primary face's so that layouts do not move.
// Glyphs are rendered once per font and kept.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "winx11/platform/font_faces.h"
#include "winx11/platform/raster_internal.h"
#include "winx11/platform/text.h"

namespace platform {

namespace {

struct Glyph {
  int advance = 0;
  int left = 0;  // from the pen position to the bitmap's first column
  int top = 0;   // from the baseline up to the bitmap's first row
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> alpha;
};

// One library for the process; FreeType wants face creation and release serialised on it.
std::mutex g_library_mu;
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

int pixels(FT_Pos units_26_6) { return int(std::lround(units_26_6 / 64.0)); }

// Decodes UTF-16, taking a lone surrogate as U+FFFD.
std::u32string code_points(const std::u16string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t u = text[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      out.push_back(0x10000 + ((u - 0xD800) << 10) + (text[++i] - 0xDC00));
    } else if (u >= 0xD800 && u < 0xE000) {
      out.push_back(0xFFFD);
    } else {
      out.push_back(u);
    }
  }
  return out;
}

// An open face at the font's pixel size, with the synthesis the request needs from it.
struct Face {
  FT_Face ft = nullptr;
  bool embolden = false;
  bool oblique = false;
};

Face open_face(const detail::FaceFile& file, int pixel_height) {
  Face face;
  std::lock_guard<std::mutex> lock(g_library_mu);
  FT_Library lib = library();
  if (!lib || FT_New_Face(lib, file.path.c_str(), file.index, &face.ft) != 0) return Face{};
  if (FT_Set_Pixel_Sizes(face.ft, 0, FT_UInt(pixel_height)) != 0) {
    FT_Done_Face(face.ft);
    return Face{};
  }
  face.embolden = file.embolden;
  face.oblique = file.oblique;
  return face;
}

void close_face(Face& face) {
  std::lock_guard<std::mutex> lock(g_library_mu);
  if (face.ft) FT_Done_Face(face.ft);
  face.ft = nullptr;
}

// Control characters keep the primary face's missing-glyph box: a face that maps them to blank
// glyphs would make them invisible.
bool is_control(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

Glyph render(const Face& face, FT_UInt index) {
  Glyph g;
  if (FT_Load_Glyph(face.ft, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return g;
  FT_GlyphSlot slot = face.ft->glyph;
  if (face.embolden) FT_GlyphSlot_Embolden(slot);
  if (face.oblique) FT_GlyphSlot_Oblique(slot);
  g.advance = pixels(slot->advance.x);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bm = slot->bitmap;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = int(bm.width);
  g.rows = int(bm.rows);
  g.alpha.resize(std::size_t(g.width) * std::size_t(g.rows));
  for (int r = 0; r < g.rows; ++r)
    std::copy_n(bm.buffer + std::ptrdiff_t(r) * bm.pitch, g.width,
                g.alpha.begin() + std::ptrdiff_t(r) * g.width);
  return g;
}

struct Fallback {
  detail::FallbackFace source;
  Face face;
  bool opened = false;  // opening failed when face.ft is still null
};

}  // namespace

struct TextFont {
  FontRequest request;
  detail::FaceFile file;
  Face primary;
  FontMetrics metrics;
  std::mutex mu;  // the faces and the glyph cache
  std::unordered_map<char32_t, Glyph> glyphs;
  // Listed when the primary first lacks a character; each face opened when first needed.
  bool fallbacks_listed = false;
  std::vector<Fallback> fallbacks;

  const Glyph& glyph(char32_t code) {
    auto it = glyphs.find(code);
    if (it != glyphs.end()) return it->second;
    const Face* face = &primary;
    FT_UInt index = FT_Get_Char_Index(primary.ft, code);
    if (index == 0 && !is_control(code)) face = fallback_for(code, index);
    return glyphs.emplace(code, render(*face, index)).first->second;
  }

  // The first fallback face with a glyph for the code, and that glyph's index; the primary face
  // and index 0 (its missing-glyph box) when no face has one.
  const Face* fallback_for(char32_t code, FT_UInt& index) {
    if (!fallbacks_listed) {
      for (detail::FallbackFace& source : detail::fallback_faces(request, file))
        fallbacks.push_back(Fallback{std::move(source), {}, false});
      fallbacks_listed = true;
    }
    for (Fallback& f : fallbacks) {
      if (!detail::covers(f.source, code)) continue;
      if (!f.opened) {
        f.face = open_face(f.source.file, request.pixel_height);
        f.opened = true;
      }
      if (!f.face.ft) continue;
      index = FT_Get_Char_Index(f.face.ft, code);
      if (index != 0) return &f.face;
    }
    index = 0;
    return &primary;
  }
};

void TextFontDeleter::operator()(TextFont* font) const {
  if (!font) return;
  close_face(font->primary);
  for (Fallback& f : font->fallbacks) close_face(f.face);
  delete font;
}

TextFontPtr open_font(const FontRequest& request) {
  TextFontPtr font(new TextFont);
  if (request.pixel_height < 1 || !detail::find_face(request, font->file)) return nullptr;
  font->request = request;
  font->primary = open_face(font->file, request.pixel_height);
  if (!font->primary.ft) return nullptr;

  const FT_Size_Metrics& m = font->primary.ft->size->metrics;
  FontMetrics& fm = font->metrics;
  fm.ascent = pixels(m.ascender);
  fm.descent = pixels(-m.descender);
  fm.max_char_width = pixels(m.max_advance);
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(font->primary.ft, FT_SFNT_OS2));
  if (os2 && os2->xAvgCharWidth > 0 && font->primary.ft->units_per_EM > 0) {
    fm.ave_char_width =
        int(std::lround(double(os2->xAvgCharWidth) * m.x_ppem / font->primary.ft->units_per_EM));
  } else {
    fm.ave_char_width = font->glyph(U'x').advance;
  }
  return font;
}

FontMetrics font_metrics(const TextFont& font) { return font.metrics; }

int text_width(const TextFont& const_font, const std::u16string& text) {
  // The glyph cache fills on first use; the font is logically unchanged.
  auto& font = const_cast<TextFont&>(const_font);
  std::lock_guard<std::mutex> lock(font.mu);
  int width = 0;
  for (char32_t code : code_points(text)) width += font.glyph(code).advance;
  return width;
}

namespace {

// A device context starts with a stock font selected, so text drawn through a GC that names no
// font still shows.
const TextFont* stock_font() {
  static const TextFontPtr font = open_font(FontRequest{});
  return font.get();
}

}  // namespace

void draw_text(Surface& s, int x, int y, const std::u16string& text) {
  const TextFont* selected = s.state.font ? s.state.font : stock_font();
  if (!selected) return;
  auto& font = const_cast<TextFont&>(*selected);
  std::lock_guard<std::mutex> lock(font.mu);
  const Rect area = detail::drawable_area(s);
  if (area.empty()) return;
  // Positions in 64 bits: a start near the int limits must not overflow on the way across.
  const long long baseline =
      s.state.align == TextAlign::baseline ? y : (long long)y + font.metrics.ascent;
  const std::uint32_t colour = s.state.text_colour;
  long long pen_x = x;
  for (char32_t code : code_points(text)) {
    const Glyph& g = font.glyph(code);
    const long long gx = pen_x + g.left, gy = baseline - g.top;
    pen_x += g.advance;
    if (gx >= area.right || gx + g.width <= area.left || gy >= area.bottom ||
        gy + g.rows <= area.top)
      continue;
    Rect box = intersect(Rect{int(gx), int(gy), int(gx + g.width), int(gy + g.rows)}, area);
    if (box.empty()) continue;
    for (int row = box.top; row < box.bottom; ++row) {
      const std::uint8_t* alpha = g.alpha.data() + std::size_t(row - gy) * g.width;
      std::uint32_t* p = s.pixels.get() + std::size_t(row) * std::size_t(s.width);
      detail::for_clip_spans(s.state, row, box.left, box.right, [&](int l, int r) {
        for (int px = l; px < r; ++px) {
          unsigned a = alpha[px - gx];
          if (a == 0) continue;
          std::uint32_t d = p[px], out = 0;
          for (int shift = 0; shift <= 16; shift += 8) {
            int dc = int((d >> shift) & 0xFF), sc = int((colour >> shift) & 0xFF);
            out |= std::uint32_t(dc + ((sc - dc) * int(a) + 127) / 255) << shift;
          }
          p[px] = out;
        }
      });
    }
  }
}

}  // namespace platform
