// printf-style formatting into a new string.
#pragma once

#include <string>

// Formats like printf. The result is never cut, however long it is: report pieces carry paths,
// and a path is never shortened.
std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
