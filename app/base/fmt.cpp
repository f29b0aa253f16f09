/*
 * Formats into a stack buffer first and formats again into the string only when the text does not
 * fit.
 */
#include "app/base/fmt.h"

#include <cstdarg>
#include <cstdio>

std::string fmt(const char* format, ...) {
  char buffer[8192];
  va_list args;
  va_start(args, format);
  va_list retry;
  // The first pass uses up args, so a second needs its own copy.
  va_copy(retry, args);
  int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::string out;  // stays empty when the format itself is invalid
  if (length >= 0 && static_cast<size_t>(length) < sizeof buffer) {
    out.assign(buffer, static_cast<size_t>(length));
  } else if (length >= 0) {
    // 8191 characters still fit beside the terminator; 8192 come here.
    out.resize(static_cast<size_t>(length));
    std::vsnprintf(out.data(), out.size() + 1, format, retry);
  }
  va_end(retry);
  return out;
}
