// Characters the primary face lacks are drawn from a face that has them. Each drawing is compared
// pixel for pixel with the same glyphs rendered straight from the face that should have drawn
// them, so a glyph from the wrong face, at the wrong size, off the baseline or at the wrong pen
// position shows as a difference.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "winx11/platform/raster.h"
#include "winx11/platform/text.h"

namespace {

constexpr int kWidth = 160, kHeight = 40, kX = 3, kBaseline = 28;
constexpr std::uint32_t kWhite = 0xFFFFFF, kInk = 0x204080;

using Pixels = std::vector<std::uint32_t>;

// A face of the tests' fonts by family and style, as the text path should use it.
struct FaceRef {
  const char* family;
  const char* style;
  bool embolden = false;
  bool oblique = false;
};

const FaceRef kMono{"DejaVu Sans Mono", "Book"};
const FaceRef kMonoBold{"DejaVu Sans Mono", "Bold"};
const FaceRef kSans{"DejaVu Sans", "Book"};
// The two faces of the Chinese font share their Chinese glyphs; the proportional one stands in
// for both.
const FaceRef kChinese{"WenQuanYi Micro Hei", "Regular"};
const FaceRef kChineseBold{"WenQuanYi Micro Hei", "Regular", true, false};
const FaceRef kChineseItalic{"WenQuanYi Micro Hei", "Regular", false, true};

// Text drawn from one face; missing: the face has no glyph for it and draws its missing-glyph box.
struct GlyphRun {
  const FaceRef* face;
  std::u32string text;
  bool missing = false;
};

std::string face_file(const FaceRef& ref, int& index) {
  FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, ref.family, FC_STYLE,
                                      FcTypeString, ref.style, nullptr);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::string file;
  FcChar8* path = nullptr;
  if (fonts && fonts->nfont > 0 &&
      FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &path) == FcResultMatch) {
    file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(fonts->fonts[0], FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return file;
}

// The runs rendered glyph by glyph from their faces (light hinting, as the text path renders)
// and blended in the ink colour, with their advances; the end pen position in pen_x.
Pixels reference(const std::vector<GlyphRun>& runs, int pixel_height, int& pen_x) {
  Pixels out(std::size_t(kWidth) * kHeight, kWhite);
  FT_Library lib = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  pen_x = kX;
  for (const GlyphRun& run : runs) {
    int index = 0;
    const std::string file = face_file(*run.face, index);
    EXPECT_FALSE(file.empty()) << run.face->family << " " << run.face->style;
    FT_Face face = nullptr;
    if (file.empty() || FT_New_Face(lib, file.c_str(), index, &face) != 0) continue;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixel_height));
    for (char32_t code : run.text) {
      const FT_UInt glyph = FT_Get_Char_Index(face, code);
      EXPECT_EQ(glyph == 0, run.missing)
          << run.face->family << " U+" << std::hex << std::uint32_t(code);
      FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT);
      if (run.face->embolden) FT_GlyphSlot_Embolden(face->glyph);
      if (run.face->oblique) FT_GlyphSlot_Oblique(face->glyph);
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      const FT_Bitmap& bm = face->glyph->bitmap;
      for (int r = 0; r < int(bm.rows); ++r)
        for (int c = 0; c < int(bm.width); ++c) {
          const int x = pen_x + face->glyph->bitmap_left + c;
          const int y = kBaseline - face->glyph->bitmap_top + r;
          const int a = bm.buffer[r * bm.pitch + c];
          if (x < 0 || x >= kWidth || y < 0 || y >= kHeight || a == 0) continue;
          std::uint32_t& p = out[std::size_t(y) * kWidth + x];
          std::uint32_t blended = 0;
          for (int shift = 0; shift <= 16; shift += 8) {
            const int d = int((p >> shift) & 0xFF), s = int((kInk >> shift) & 0xFF);
            blended |= std::uint32_t(d + ((s - d) * a + 127) / 255) << shift;
          }
          p = blended;
        }
      pen_x += int(std::lround(face->glyph->advance.x / 64.0));
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return out;
}

// Empty when the pictures are equal; else how many pixels differ and where the first one is.
std::string differences(const Pixels& got, const Pixels& expected) {
  std::size_t count = 0, first = 0;
  for (std::size_t i = got.size(); i-- > 0;)
    if (got[i] != expected[i]) ++count, first = i;
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ, the first at (" + std::to_string(first % kWidth) +
         ", " + std::to_string(first / kWidth) + ")";
}

Pixels drawn(const platform::TextFont& font, const std::u16string& text) {
  std::unique_ptr<platform::Surface> s = platform::create_surface(kWidth, kHeight);
  platform::fill_rect(*s, platform::Rect{0, 0, kWidth, kHeight}, kWhite);
  s->state.font = &font;
  s->state.text_colour = kInk;
  s->state.align = platform::TextAlign::baseline;
  platform::draw_text(*s, kX, kBaseline, text);
  return Pixels(s->pixels.get(), s->pixels.get() + std::size_t(kWidth) * kHeight);
}

std::u16string utf16(const std::u32string& text) {
  std::u16string out;
  for (char32_t c : text) {
    if (c < 0x10000) {
      out.push_back(char16_t(c));
    } else {
      out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

TEST(TextFallback, EachCharacterComesFromTheFirstFaceThatHasIt) {
  struct Case {
    const char* name;
    platform::FontRequest request;
    std::vector<GlyphRun> runs;
  };
  const platform::FontRequest mono{true, 13, false, false};
  const platform::FontRequest sans{false, 13, false, false};
  const std::vector<Case> cases = {
      {"ASCII", mono, {{&kMono, U"Hello, world! 0123"}}},
      {"accented Latin from the primary", mono, {{&kMono, U"résumé Ångström"}}},
      {"Chinese from the fallback", mono, {{&kChinese, U"文件"}}},
      {"mixed on one baseline",
       sans,
       {{&kSans, U"résumé "}, {&kChinese, U"文件"}, {&kSans, U".txt"}}},
      {"a larger size", {false, 22, false, false}, {{&kSans, U"a"}, {&kChinese, U"件"}}},
      {"bold synthesised on the fallback",
       {true, 13, true, false},
       {{&kMonoBold, U"ok "}, {&kChineseBold, U"文件"}}},
      {"italic synthesised on the fallback", {true, 13, false, true}, {{&kChineseItalic, U"文"}}},
      {"in no face: the primary's box", mono, {{&kMono, U"a"}, {&kMono, U"\U0010FFFD", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::TextFontPtr font = platform::open_font(c.request);
    ASSERT_TRUE(font);
    std::u32string text;
    for (const GlyphRun& run : c.runs) text += run.text;
    int pen_x = 0;
    const Pixels expected = reference(c.runs, c.request.pixel_height, pen_x);
    EXPECT_EQ(differences(drawn(*font, utf16(text)), expected), "");
    EXPECT_EQ(platform::text_width(*font, utf16(text)), pen_x - kX) << "measured as drawn";
  }
}

// Layouts rest on the font's metrics: characters from other faces must not move them.
TEST(TextFallback, TheFontsMetricsAreThePrimaryFaces) {
  platform::TextFontPtr font = platform::open_font({true, 13, false, false});
  ASSERT_TRUE(font);
  EXPECT_GT(platform::text_width(*font, u"文件"), 0);
  int index = 0;
  const std::string file = face_file(kMono, index);
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  ASSERT_EQ(FT_New_Face(lib, file.c_str(), index, &face), 0);
  FT_Set_Pixel_Sizes(face, 0, 13);
  const platform::FontMetrics m = platform::font_metrics(*font);
  EXPECT_EQ(m.ascent, std::lround(face->size->metrics.ascender / 64.0));
  EXPECT_EQ(m.descent, std::lround(-face->size->metrics.descender / 64.0));
  EXPECT_EQ(m.max_char_width, std::lround(face->size->metrics.max_advance / 64.0));
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

}  // namespace
