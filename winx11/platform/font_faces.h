// Which font files serve a font request, through fontconfig: the primary face, and the faces
// that stand in for it on the characters it lacks.
#pragma once

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>
#include <vector>

#include "winx11/platform/text.h"

namespace platform::detail {

// One face of a font file, and the synthesis it needs for the request's weight and slant.
struct FaceFile {
  std::string path;
  int index = 0;
  bool embolden = false;
  bool oblique = false;
};

bool find_face(const FontRequest& request, FaceFile& out);

struct CharSetRelease {
  void operator()(FcCharSet* chars) const { FcCharSetDestroy(chars); }
};

struct FallbackFace {
  FaceFile file;
  std::unique_ptr<FcCharSet, CharSetRelease> chars;
};

// The faces to take a character from when the primary lacks it, best first as fontconfig ranks
// them for the request; each adds characters that none before it has. Only outline faces
// without colour glyphs are listed, because glyphs are drawn as masks in the text colour.
std::vector<FallbackFace> fallback_faces(const FontRequest& request, const FaceFile& primary);

inline bool covers(const FallbackFace& face, char32_t code) {
  return FcCharSetHasChar(face.chars.get(), FcChar32(code));
}

}  // namespace platform::detail
