/*
 * Repeats write until the whole buffer is out or a real error stops it.
 */
#include "fileio/write_all.h"

#include <unistd.h>

#include <cerrno>

bool ov_write_all(int fd, const void* data, size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t wrote = ::write(fd, next, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A zero return sets no errno, so callers would report a stale one.
      if (wrote == 0) errno = EIO;
      return false;
    }
    next += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}
