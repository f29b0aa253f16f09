// Names as the window shows them. A name is bytes, not text: drawn as they are, a line feed in
// one starts a line that reads like a report line, an escape sequence or a zero-width character
// vanishes, and two different names look alike. Here every character that draws as itself stays
// and every other byte becomes a visible escape, so that each name is one line and different
// names always look different.
#pragma once

#include <string>
#include <string_view>

// A character that draws nothing of its own or acts on the text around it: a control character
// (C0, DEL, C1) or an invisible format character (soft hyphen, zero-width characters, direction
// marks and embeddings, word joiners, the byte order mark).
bool hidden_char(char32_t c);

// Appends `prefix` and then `value` as `digits` lower-case hexadecimal digits ("\\u" and 0xad
// with 4 give "\\u00ad"), the form both the window's names and JSON strings escape with.
void append_hex_escape(std::string& out, std::string_view prefix, unsigned value, int digits);

// Appends `bytes` with escapes: "\e" for ESC, "\n", "\t" and "\r", "\\" for a backslash, "\xNN"
// for any other C0 control, for DEL and for every byte that is not part of valid UTF-8, and
// "\uXXXX" for a hidden character beyond ASCII. The rest, valid UTF-8, stays as it is. Different
// byte strings never give the same text.
void append_visible(std::string& out, std::string_view bytes);

std::string visible_text(std::string_view bytes);

// For a text whose line feeds are all line breaks (an answer, an error line list): each line as
// visible_text shows it, the line feeds kept.
std::string visible_lines(std::string_view text);
