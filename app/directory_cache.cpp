/*
 * Keeps one directory handle per thread, so no lock is needed, and reuses it while the directory
 * part of the path stays textually the same.
 */
#include "app/directory_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

struct DirectoryHandle {
  std::string path;
  int fd = -1;
  ~DirectoryHandle() { forget(); }
  void forget() {
    if (fd >= 0) close(fd);
    fd = -1;
    path.clear();
  }
};

thread_local DirectoryHandle t_directory;

}  // namespace

int open_through_directory(const char* path, int flags) {
  const char* slash = std::strrchr(path, '/');
  // Paths without a directory part, directly under "/", or ending in a slash go to the plain open.
  if (!slash || slash == path || slash[1] == '\0') return open(path, flags);
  std::string_view directory(path, static_cast<size_t>(slash - path));
  if (t_directory.fd < 0 || directory != t_directory.path) {
    std::string wanted(directory);
    int fd = open(wanted.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Without a handle the plain open does the work, and reports what is wrong with the path.
    if (fd < 0) return open(path, flags);
    // The old handle is released after the new one has opened, so a failure leaves it usable.
    t_directory.forget();
    t_directory.fd = fd;
    t_directory.path = std::move(wanted);
  }
  return openat(t_directory.fd, slash + 1, flags);
}

void forget_directory() { t_directory.forget(); }
