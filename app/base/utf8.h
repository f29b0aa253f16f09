// Well-formed UTF-8, as names are judged when they are written out as text.
#pragma once

#include <cstddef>
#include <string_view>

// The length (1 to 4) of the valid UTF-8 sequence at the start of `s`, which is not empty, or 0
// when it does not start with one: overlong forms, encoded surrogates and code points above
// U+10FFFF are not valid.
size_t utf8_sequence(std::string_view s);

// The code point of the valid sequence s[0, length), length as utf8_sequence gave it.
char32_t utf8_code_point(std::string_view s, size_t length);
