#include "app/engine/deletion.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/base/fmt.h"
#include "framework/write_all.h"

namespace {

bool before(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// The status-change time cannot be set back, so a file whose status has not changed since the
// walk began still holds the bytes the scan read, even when its size and times were put back.
bool as_scanned(const struct stat& st, const Plan& plan, const PlanFile& file) {
  return S_ISREG(st.st_mode) && st.st_dev == file.device && st.st_ino == file.entry->inode &&
         st.st_size == file.entry->size && st.st_mtim.tv_sec == file.entry->mtime &&
         st.st_mtim.tv_nsec == file.entry->mtime_nsec && before(st.st_ctim, plan.walk_start);
}

// The survivor, held open, and its path still naming it.
bool survivor_intact(const Plan& plan, const PlanFile& keep, int keep_fd) {
  struct stat held, named;
  return keep_fd >= 0 && fstat(keep_fd, &held) == 0 && as_scanned(held, plan, keep) &&
         stat(keep.entry->path, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

constexpr const char* kThroughLink = "not deleted: reached through a link";

// Opens the directory holding `path` from the scanned root one name at a time, following no
// link, so that whatever was put in the tree since the scan, a removal stays inside it. Returns
// the handle and the file's own name, or -1 and the reason. Handles that only name a directory
// need no right to read it, just as a lookup along the path does.
int open_parent(const std::string& root, const char* path, std::string& name, std::string& reason) {
  // The walk makes every path root + "/" + names.
  std::string rest = path + root.size() + 1;
  int fd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) reason = std::strerror(errno);
  for (size_t slash; fd >= 0 && (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1)) {
    std::string dir = rest.substr(0, slash);
    int sub = openat(fd, dir.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) {
      int error = errno;
      struct stat st;
      bool link = fstatat(fd, dir.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
      reason = link ? kThroughLink : std::strerror(error);
    }
    close(fd);
    fd = sub;
  }
  name = rest;
  return fd;
}

// Checks the copy in its directory and removes it by the same handle, so the name that was
// checked is the name that goes. The result is empty on success, else the reason.
std::string remove_checked(const Plan& plan, const PlanFile& copy, int dir_fd, const std::string& name) {
  struct stat st;
  if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not deleted: not a regular file";
  if (!as_scanned(st, plan, copy)) return "not deleted: changed since the scan";
  if (unlinkat(dir_fd, name.c_str(), 0) != 0) return std::strerror(errno);
  return "";
}

// Writes the bytes of the open file `from` (status `st`) to the new file `name` in `dir_fd`,
// with its owner, mode and times. Empty on success, else the reason; nothing is left behind then.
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
  // The owner only as far as we may give it; the mode after it, which a change of owner clears.
  if (error == 0 && fchown(to, st.st_uid, st.st_gid) != 0 && errno != EPERM) error = errno;
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (error == 0 && (fchmod(to, st.st_mode & 07777) != 0 || futimens(to, times) != 0 || fsync(to) != 0))
    error = errno;
  if (close(to) != 0 && error == 0) error = errno;
  if (error == 0) return "";
  unlinkat(dir_fd, name.c_str(), 0);
  return std::strerror(error);
}

// Holds back the signals that end a run while one removal and its report happen.
class TerminationHeld {
 public:
  TerminationHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~TerminationHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  TerminationHeld(const TerminationHeld&) = delete;
  TerminationHeld& operator=(const TerminationHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

bool confirm_deletion(uint64_t copies, ActOutput output) {
  std::FILE* stream = output == ActOutput::report ? stdout : stderr;
  std::fputs(fmt("Delete %zu files? [y/N] ", static_cast<size_t>(copies)).c_str(), stream);
  std::fflush(stream);
  char answer[8];
  if (!std::fgets(answer, sizeof answer, stdin)) return false;
  return answer[0] == 'y' || answer[0] == 'Y';
}

void remove_copies(const Plan& plan, const PlanGroup& group, const RemovalReport& report) {
  const PlanFile& keep = plan.files[group.first];
  const char* keep_path = keep.entry->path;
  int keep_fd = open(keep_path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  for (uint32_t i = 1; i < group.count; ++i) {
    const PlanFile& copy = plan.files[group.first + i];
    const char* path = copy.entry->path;
    if (copy.entry->via_link) {
      report(false, fmt("%s: %s", path, kThroughLink));
      continue;
    }
    if (!survivor_intact(plan, keep, keep_fd)) {
      report(false, fmt("%s: not deleted: the kept file %s is missing or changed", path, keep_path));
      continue;
    }
    std::string name, reason;
    int dir_fd = open_parent(plan.root, path, name, reason);
    if (dir_fd < 0) {
      report(false, fmt("%s: %s", path, reason.c_str()));
      continue;
    }
    bool survivor_lost = false;
    {
      TerminationHeld held;
      reason = remove_checked(plan, copy, dir_fd, name);
      struct stat kept;
      survivor_lost = reason.empty() && fstat(keep_fd, &kept) == 0 && kept.st_nlink == 0;
      if (survivor_lost) {
        std::string failed = put_back(keep_fd, kept, dir_fd, name);
        report(false, failed.empty()
                          ? fmt("%s: not deleted: it was the kept file %s under another name; its content was put back",
                                path, keep_path)
                          : fmt("%s: removing it removed the kept file %s too, and putting it back failed: %s", path,
                                keep_path, failed.c_str()));
      } else if (reason.empty()) {
        report(true, fmt("deleted %s", path));
      } else {
        report(false, fmt("%s: %s", path, reason.c_str()));
      }
    }
    close(dir_fd);
    if (survivor_lost) break;
  }
  if (keep_fd >= 0) close(keep_fd);
}
