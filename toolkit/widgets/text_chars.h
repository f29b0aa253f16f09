// Characters of a UTF-8 text as the windowing layer draws them, so that the cursor, a deletion
// and a row break never fall inside one. The layer decodes a text into code points and turns
// each malformed sequence (a stray byte, or a lead byte with the continuation bytes that could
// still have completed it) into one replacement character; these functions cut a text at the
// same places. Every text, valid UTF-8 or not, is a sequence of such characters.
#pragma once

#include <cstddef>
#include <string>

namespace xf {

// The end of the character that starts at byte i (i below the text's length): i + 1 to i + 4.
std::size_t char_end(const std::string& text, std::size_t i);

// The start of the character that holds byte i; the text's length for i at or past it.
std::size_t char_start_at(const std::string& text, std::size_t i);

// The start of the character before the boundary i (i above 0).
inline std::size_t char_start_before(const std::string& text, std::size_t i) {
  return char_start_at(text, i - 1);
}

// Whether text[i, char_end(text, i)) is a well-formed character that is not a control (C0, DEL
// or C1): what typing or pasting may put into a text.
bool printable_char(const std::string& text, std::size_t i);

}  // namespace xf
