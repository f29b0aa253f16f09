// JSON string literals for arbitrary bytes.
#pragma once

#include <string>
#include <string_view>

// Appends `bytes` as a quoted JSON string (RFC 8259). Quotation marks, backslashes and control
// characters are escaped; valid UTF-8 passes unchanged. A byte that is not part of valid UTF-8
// becomes the lone surrogate \udcXX (XX its value, 80 to ff), the "surrogateescape" convention
// that lets a reader recover the exact bytes, e.g. Python's os.fsencode(json.loads(...)).
void append_json_string(std::string& out, std::string_view bytes);

// The same for the window, where DEL and the characters that draw nothing of themselves
// (visible_text.h) are escaped as \uXXXX as well; a reader gets the same bytes back.
void append_visible_json_string(std::string& out, std::string_view bytes);
