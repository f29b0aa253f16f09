// Texts on their way into the window's widgets: trimmed entries, drawable report text, the
// summary line.
#pragma once

#include <string>

// Copy of s without leading and trailing blanks, tabs, carriage returns and line feeds.
std::string trim(const std::string& s);

// Copy of s that the widgets can draw: tab, line feed and printable ASCII stay; a terminal
// control sequence (ESC "[" parameter bytes 0x20..0x3F, one final byte 0x40..0x7E) is dropped;
// every other byte becomes "?". An unfinished sequence shows its escape as "?" and keeps the rest,
// so a file name cannot hide the report lines after it.
std::string sanitize_display(const std::string& s);

// The last line of sanitize_display(text) that holds anything but line feeds, cut to its first
// 110 characters; empty when there is none.
std::string summary_line(const std::string& text);
