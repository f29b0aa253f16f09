/*
 * Measures one UTF-8 sequence and then decodes it: utf8_sequence picks the length from the lead
 * byte and checks the bytes after it, and utf8_code_point relies on that check, making none
 * itself.
 */
#include "app/base/utf8.h"

#include <cstdint>

size_t utf8_sequence(std::string_view s) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  auto continuation = [&](size_t i) { return i < s.size() && (byte(i) & 0xc0) == 0x80; };
  uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  // c0 and c1 could only start overlong ASCII, so they fall through to 0.
  if (lead >= 0xc2 && lead <= 0xdf) return continuation(1) ? 2 : 0;
  if (lead >= 0xe0 && lead <= 0xef) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xe0 && byte(1) < 0xa0) return 0;   // overlong
    if (lead == 0xed && byte(1) >= 0xa0) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xf0 && lead <= 0xf4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xf0 && byte(1) < 0x90) return 0;   // overlong
    if (lead == 0xf4 && byte(1) >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

char32_t utf8_code_point(std::string_view s, size_t length) {
  static constexpr uint8_t kLeadBits[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
  char32_t c = static_cast<uint8_t>(s[0]) & kLeadBits[length];
  // Six bits come from each continuation byte: e2 82 ac gives 0x2, then 0x82, then 0x20ac.
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<uint8_t>(s[i]) & 0x3f);
  return c;
}
