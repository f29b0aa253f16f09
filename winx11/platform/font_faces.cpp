// Font files through fontconfig. When the matched face lacks the requested weight or slant,
// FreeType synthesises it (as the Windows font mapper would).
#include "winx11/platform/font_faces.h"

namespace platform::detail {

namespace {

// The font configuration, loaded once and released at exit so that nothing of it outlives the
// process's own memory checks.
FcConfig* font_config() {
  struct Holder {
    FcConfig* config = FcInitLoadConfigAndFonts();
    ~Holder() {
      if (config) FcConfigDestroy(config);
    }
  };
  static Holder holder;
  return holder.config;
}

// The request as fontconfig ranks faces for it; null without a configuration.
FcPattern* request_pattern(FcConfig* config, const FontRequest& request) {
  if (!config) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(
      pattern, FC_FAMILY,
      reinterpret_cast<const FcChar8*>(request.monospace ? "monospace" : "sans-serif"));
  FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

bool face_file(FcPattern* font, const FontRequest& request, FaceFile& out) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  out.path = reinterpret_cast<const char*>(file);
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  out.index = FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
  FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(font, FC_SLANT, 0, &slant);
  out.embolden = request.bold && weight < FC_WEIGHT_DEMIBOLD;
  out.oblique = request.italic && slant == FC_SLANT_ROMAN;
  return true;
}

bool flag(FcPattern* font, const char* object) {
  FcBool value = FcFalse;
  return FcPatternGetBool(font, object, 0, &value) == FcResultMatch && value;
}

}  // namespace

bool find_face(const FontRequest& request, FaceFile& out) {
  FcConfig* config = font_config();
  FcPattern* pattern = request_pattern(config, request);
  if (!pattern) return false;
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  const bool found = face_file(match, request, out);
  FcPatternDestroy(match);
  return found;
}

std::vector<FallbackFace> fallback_faces(const FontRequest& request, const FaceFile& primary) {
  std::vector<FallbackFace> faces;
  FcConfig* config = font_config();
  FcPattern* pattern = request_pattern(config, request);
  if (!pattern) return faces;
  FcResult result = FcResultNoMatch;
  // Untrimmed, and trimmed here: fontconfig's own trimming would drop an outline face behind a
  // bitmap or colour face of the same coverage, and those are skipped.
  FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  if (!sorted) return faces;
  FcCharSet* seen = FcCharSetCreate();
  for (int i = 0; i < sorted->nfont; ++i) {
    FcPattern* font = sorted->fonts[i];
    FcCharSet* chars = nullptr;
    FaceFile file;
    if (!flag(font, FC_OUTLINE) || flag(font, FC_COLOR) || !face_file(font, request, file) ||
        FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch)
      continue;
    FcBool added = FcFalse;
    FcCharSetMerge(seen, chars, &added);
    if (!added || (file.path == primary.path && file.index == primary.index)) continue;
    faces.push_back(FallbackFace{std::move(file), {FcCharSetCopy(chars), {}}});
  }
  FcCharSetDestroy(seen);
  FcFontSetDestroy(sorted);
  return faces;
}

}  // namespace platform::detail
