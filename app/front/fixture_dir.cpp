/*
 * Makes a new directory under /tmp, fills it with files of chosen content and times, and removes
 * both when the object goes. An empty path_ marks a directory that could not be made, and the
 * destructor then does nothing; files_ lists what it has to unlink.
 */
#include "app/front/fixture_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "app/base/fmt.h"
#include "fileio/write_all.h"

namespace {

uint32_t millisecond_ticks() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Unsigned arithmetic wraps, and the remainder fits six digits: 42 gives "000042". The attempt
// term varies the number even within one millisecond.
std::string candidate_name(const char* prefix, uint32_t attempt) {
  uint32_t pid = static_cast<uint32_t>(getpid());
  uint32_t n = (pid - millisecond_ticks() * 1640531535u + attempt * 40503u) % 1000000u;
  return fmt("/tmp/%s%06u", prefix, n);
}

}  // namespace

FixtureDir::FixtureDir(const char* prefix) {
  for (uint32_t attempt = 0; attempt < 100; ++attempt) {
    std::string name = candidate_name(prefix, attempt);
    // mkdir fails on an existing name, so success means the directory is new.
    if (mkdir(name.c_str(), 0700) == 0) {
      path_ = name;
      return;
    }
  }
  errno = EEXIST;
}

FixtureDir::~FixtureDir() {
  if (path_.empty()) return;
  for (const std::string& file : files_) unlink(file.c_str());
  rmdir(path_.c_str());
}

bool FixtureDir::write(const std::string& name, const std::string& content, time_t atime,
                       time_t mtime, std::string& error) {
  std::string file = path_ + "/" + name;
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = fmt("%s: %s", file.c_str(), std::strerror(errno));
    return false;
  }
  // Recorded before the write, so a partly written file is removed too.
  files_.push_back(file);
  bool written = ov_write_all(fd, content.data(), content.size());
  // Saved because close may overwrite the reason the write failed.
  int write_errno = errno;
  if (close(fd) != 0 && written) {
    written = false;
    write_errno = errno;
  }
  if (!written) {
    error = fmt("%s: %s", file.c_str(), std::strerror(write_errno));
    return false;
  }
  // An mtime of -1 keeps the times the file got from being written; `atime` is then ignored.
  if (mtime == -1) return true;
  timespec times[2] = {{atime, 0}, {mtime, 0}};
  if (utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) {
    error = fmt("%s: %s", file.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}
