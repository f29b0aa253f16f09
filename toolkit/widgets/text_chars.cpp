#include "toolkit/widgets/text_chars.h"

namespace xf {
namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

unsigned char byte_at(const std::string& text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

// How many continuation bytes the lead byte asks for; -1 for a byte that cannot lead.
int continuations_of(unsigned char lead) {
  if (lead < 0x80) return 0;
  if (lead < 0xC2 || lead > 0xF4) return -1;
  return lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
}

// The first continuation byte excludes overlong forms, surrogates and code points past U+10FFFF.
bool first_continuation_fits(unsigned char lead, unsigned char c) {
  if (lead == 0xE0) return c >= 0xA0;
  if (lead == 0xED) return c <= 0x9F;
  if (lead == 0xF0) return c >= 0x90;
  if (lead == 0xF4) return c <= 0x8F;
  return true;
}

// The bytes the character at i takes, and whether they are a whole, well-formed sequence.
std::size_t decode(const std::string& text, std::size_t i, bool* whole) {
  const unsigned char lead = byte_at(text, i);
  const int wanted = continuations_of(lead);
  *whole = wanted >= 0;
  if (wanted <= 0) return 1;
  std::size_t j = i + 1;
  for (int k = 0; k < wanted; ++k, ++j) {
    const bool fits = j < text.size() && continuation(byte_at(text, j)) &&
                      (k > 0 || first_continuation_fits(lead, byte_at(text, j)));
    if (!fits) {
      *whole = false;
      return j - i;
    }
  }
  return j - i;
}

}  // namespace

std::size_t char_end(const std::string& text, std::size_t i) {
  bool whole = false;
  return i + decode(text, i, &whole);
}

std::size_t char_start_at(const std::string& text, std::size_t i) {
  if (i >= text.size()) return text.size();
  // A byte that is not a continuation always starts a character, and a character is at most
  // four bytes long: when none of the bytes from i - 3 to i can start one, byte i stands alone.
  std::size_t from = i;
  while (from > 0 && from + 3 > i && continuation(byte_at(text, from))) --from;
  if (continuation(byte_at(text, from))) return i;
  std::size_t start = from;
  while (true) {
    const std::size_t end = char_end(text, start);
    if (end > i) return start;
    start = end;
  }
}

bool printable_char(const std::string& text, std::size_t i) {
  bool whole = false;
  const std::size_t length = decode(text, i, &whole);
  if (!whole) return false;
  const unsigned char lead = byte_at(text, i);
  if (length == 1) return lead >= 0x20 && lead != 0x7F;
  // U+0080 to U+009F are C2 80 to C2 9F.
  return !(lead == 0xC2 && byte_at(text, i + 1) <= 0x9F);
}

}  // namespace xf
