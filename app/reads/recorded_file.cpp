/*
 * Turns a read failure into words, using errno_value only for system.
 */
#include "app/reads/recorded_file.h"

#include <cstring>

std::string read_error_text(const ReadError& error) {
  if (error.kind == ReadError::Kind::system) return std::strerror(error.errno_value);
  return "changed while it was read";
}
