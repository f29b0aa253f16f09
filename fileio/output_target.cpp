/*
 * Decides by file type whether a path may be written, judging the name itself rather than what a
 * link leads to.
 */
#include "fileio/output_target.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

const char* ov_not_regular_reason(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG: return nullptr;
    case S_IFLNK: return "Is a symbolic link";
    case S_IFIFO: return "Is a FIFO";
    case S_IFDIR: return "Is a directory";
    case S_IFSOCK: return "Is a socket";
    case S_IFCHR: return "Is a character device";
    case S_IFBLK: return "Is a block device";
    default: return "Is not a regular file";
  }
}

bool ov_check_output_target(const std::string& path, std::string& reason) {
  struct stat st {};
  // lstat sees a dangling link as a link; stat would report ENOENT and let it pass as a free name.
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    reason = std::strerror(errno);
    return false;
  }
  if (const char* why = ov_not_regular_reason(st.st_mode)) {
    reason = why;
    return false;
  }
  return true;
}
