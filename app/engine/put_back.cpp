#include "app/engine/put_back.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "fileio/write_all.h"

std::string put_back(int from, const struct stat& st, int dir_fd, const std::string& name) {
  int to = openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (to < 0) return std::strerror(errno);
  constexpr size_t kChunk = 65536;
  std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kChunk);
  int error = 0;
  for (off_t at = 0;;) {
    ssize_t got = pread(from, buffer.get(), kChunk, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error = errno;
      break;
    }
    if (!ov_write_all(to, buffer.get(), static_cast<size_t>(got))) {
      error = errno;
      break;
    }
    at += got;
  }
  // The owner, mode and times as far as the file system and our rights allow (FAT keeps no
  // owner): the bytes are what must not be lost. The mode after the owner, whose change clears it.
  if (error == 0) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)!fchown(to, st.st_uid, st.st_gid);
    (void)!fchmod(to, st.st_mode & 07777);
    (void)!futimens(to, times);
    if (fsync(to) != 0) error = errno;
  }
  if (close(to) != 0 && error == 0) error = errno;
  if (error == 0) return "";
  unlinkat(dir_fd, name.c_str(), 0);
  return std::strerror(error);
}
