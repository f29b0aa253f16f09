/*
 * Writes bytes as one JSON string literal, taking them a UTF-8 sequence at a time. Both public
 * functions run the same loop and differ only in whether characters that draw nothing are escaped.
 */
#include "app/engine/json_string.h"

#include <cstdint>

#include "app/base/utf8.h"
#include "app/base/visible_text.h"

namespace {

// With `visible`, a character that would draw nothing of itself is escaped too, which JSON allows
// for every character.
void append_json(std::string& out, std::string_view bytes, bool visible) {
  out += '"';
  for (size_t i = 0; i < bytes.size();) {
    char c = bytes[i];
    unsigned value = static_cast<uint8_t>(c);
    size_t length = utf8_sequence(bytes.substr(i));
    if (length == 0) {
      append_hex_escape(out, "\\udc", value, 2);
      ++i;
      continue;
    }
    char32_t code = utf8_code_point(bytes.substr(i), length);
    // Codes below 0x20 skip this branch and keep their own escapes further down, such as \n.
    if (visible && code >= 0x20 && hidden_char(code)) {
      append_hex_escape(out, "\\u", static_cast<unsigned>(code), 4);
    } else if (length > 1) {
      // Taken before the tests on c, which then see only one-byte characters.
      out.append(bytes.substr(i, length));
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\b') {
      out += "\\b";
    } else if (c == '\f') {
      out += "\\f";
    } else if (value < 0x20) {
      append_hex_escape(out, "\\u", value, 4);
    } else {
      out += c;
    }
    i += length;
  }
  out += '"';
}

}  // namespace

void append_json_string(std::string& out, std::string_view bytes) {
  append_json(out, bytes, false);
}

void append_visible_json_string(std::string& out, std::string_view bytes) {
  append_json(out, bytes, true);
}
