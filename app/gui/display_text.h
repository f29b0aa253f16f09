// Texts on their way into the window's widgets: trimmed entries and the summary line.
#pragma once

#include <string>

// Copy of s without leading and trailing blanks, tabs, carriage returns and line feeds.
std::string trim(const std::string& s);

// The last line of `shown` (a text in the window's visible form, whose line feeds are all line
// breaks) that holds anything but line feeds, cut to its first 110 characters; empty when there
// is none.
std::string summary_line(const std::string& shown);
