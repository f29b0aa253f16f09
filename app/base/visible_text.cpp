/*
 * Turns bytes into text that shows what would otherwise be hidden. append_visible walks the bytes
 * one UTF-8 sequence at a time, asks hidden_char about the decoded character and writes numeric
 * escapes through append_hex_escape; visible_text is one call of it, visible_lines one call per
 * line.
 */
#include "app/base/visible_text.h"

#include <cstdint>

#include "app/base/utf8.h"

void append_hex_escape(std::string& out, std::string_view prefix, unsigned value, int digits) {
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += "0123456789abcdef"[(value >> shift) & 0xf];
}

bool hidden_char(char32_t c) {
  if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
  struct Range {
    char32_t first, last;
  };
  // The ranges end at 0xfffb, so the four digits append_visible writes are enough; a code point
  // above 0xffff would lose its top digits.
  static constexpr Range kInvisible[] = {
      {0x00ad, 0x00ad}, {0x061c, 0x061c}, {0x180e, 0x180e}, {0x200b, 0x200f},
      {0x2028, 0x202e}, {0x2060, 0x206f}, {0xfeff, 0xfeff}, {0xfff9, 0xfffb},
  };
  for (const Range& range : kInvisible)
    if (c >= range.first && c <= range.last) return true;
  return false;
}

void append_visible(std::string& out, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    size_t length = utf8_sequence(bytes.substr(i));
    if (length == 0) {
      append_hex_escape(out, "\\x", static_cast<uint8_t>(bytes[i]), 2);
      // One byte only, so that a valid sequence right after a stray byte is still found.
      ++i;
      continue;
    }
    char32_t c = utf8_code_point(bytes.substr(i), length);
    // Doubled, so that a name holding a backslash and an n differs from one holding a line feed.
    if (c == '\\')
      out += "\\\\";
    else if (c == 0x1b)
      out += "\\e";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else if (c < 0x80 && hidden_char(c))
      append_hex_escape(out, "\\x", static_cast<unsigned>(c), 2);
    else if (hidden_char(c))
      append_hex_escape(out, "\\u", static_cast<unsigned>(c), 4);
    else
      out.append(bytes.substr(i, length));
    i += length;
  }
}

std::string visible_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_visible(out, bytes);
  return out;
}

std::string visible_lines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    append_visible(out, text.substr(start, end - start));
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}
