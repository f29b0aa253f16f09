#include "app/base/stream_write.h"

#include <cerrno>
#include <cstring>

#include "fileio/write_all.h"

bool write_stream(std::FILE* stream, std::string_view text, std::string& reason) {
  // Straight to the descriptor, so that the error told is this write's, not one the stream kept.
  if (std::fflush(stream) != 0 || !ov_write_all(fileno(stream), text.data(), text.size())) {
    reason = std::strerror(errno);
    return false;
  }
  return true;
}
