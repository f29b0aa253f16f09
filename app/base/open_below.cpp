/*
 * Opens a path in one call when it fits, and otherwise walks it through intermediate directory
 * handles, holding one at a time.
 */
#include "app/base/open_below.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <string>

int open_below(int dir_fd, std::string_view relative, int flags) {
  if (relative.size() < PATH_MAX) return openat(dir_fd, relative.data(), flags);
  int from = dir_fd;
  while (relative.size() >= PATH_MAX) {
    // The longest stretch that fits ends at a separator; names are far shorter than PATH_MAX.
    const size_t cut = relative.rfind('/', PATH_MAX - 1);
    int next = -1;
    // No separator, or only a leading one, leaves no directory to step into.
    if (cut == std::string_view::npos || cut == 0) {
      errno = ENAMETOOLONG;
    } else {
      const std::string stretch(relative.substr(0, cut));
      next = openat(from, stretch.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    const int error = errno;
    // The caller's dir_fd stays open; only handles opened here are closed, and close may overwrite
    // errno.
    if (from != dir_fd) close(from);
    if (next < 0) {
      errno = error;
      return -1;
    }
    from = next;
    relative.remove_prefix(cut + 1);
  }
  const int fd = openat(from, relative.data(), flags);
  const int error = errno;
  close(from);
  errno = error;
  return fd;
}
