// UTF-8 to UTF-16 for every text the layer hands to the platform: titles, drawn and measured
// strings. Malformed input is replaced, never rejected, as the platform converter does.
#include <algorithm>

#include "winx11/x11_internal.h"

namespace winx11 {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::u16string widen(const char* text, int length) {
  std::u16string out;
  if (!text) return out;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  std::size_t end = 0;
  while ((length < 0 || end < std::size_t(length)) && s[end] != 0) ++end;

  std::size_t i = 0;
  while (i < end) {
    unsigned char lead = s[i];
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    int extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (lead >= 0xF5 || extra < 0) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    char32_t code = lead & (0x3F >> extra);
    // Take continuation bytes while they can still form a valid sequence, so that a bad sequence
    // becomes one replacement character and the next valid character is kept.
    std::size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= end || !continuation(s[j])) {
        ok = false;
        break;
      }
      unsigned char c = s[j];
      if (k == 0) {
        if ((lead == 0xE0 && c < 0xA0) || (lead == 0xED && c > 0x9F) ||
            (lead == 0xF0 && c < 0x90) || (lead == 0xF4 && c > 0x8F)) {
          ok = false;
          break;
        }
      }
      code = (code << 6) | (c & 0x3F);
    }
    if (!ok) {
      out.push_back(kReplacement);
      i = std::max(j, i + 1);
      continue;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(char16_t(0xD800 + (code >> 10)));
      out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(char16_t(code));
    }
    i = j;
  }
  return out;
}

}  // namespace winx11
