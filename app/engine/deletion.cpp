#include "app/engine/deletion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/base/fmt.h"

namespace {

bool as_scanned(const struct stat& st, const PlanFile& file) {
  return S_ISREG(st.st_mode) && st.st_dev == file.device && st.st_ino == file.entry->inode &&
         st.st_size == file.entry->size && st.st_mtime == file.entry->mtime;
}

bool survivor_intact(const PlanFile& keep) {
  struct stat st;
  return stat(keep.entry->path, &st) == 0 && as_scanned(st, keep);
}

// Checks the copy through its directory and removes it by the same directory handle, so the
// name that was checked is the name that goes. The result is empty on success, else the reason.
std::string remove_checked(const PlanFile& copy) {
  std::string path = copy.entry->path;
  size_t slash = path.rfind('/');  // the walk joins every name with "/"
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return std::strerror(errno);
  std::string reason;
  struct stat st;
  if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) reason = std::strerror(errno);
  else if (!S_ISREG(st.st_mode)) reason = "not deleted: not a regular file";
  else if (!as_scanned(st, copy)) reason = "not deleted: changed since the scan";
  else if (unlinkat(dir_fd, name.c_str(), 0) != 0) reason = std::strerror(errno);
  close(dir_fd);
  return reason;
}

}  // namespace

bool confirm_deletion(uint64_t copies, Result& result, ActOutput output) {
  std::string prompt = fmt("Delete %zu files? [y/N] ", static_cast<size_t>(copies));
  if (output == ActOutput::report) {
    result.text += prompt;
    std::fwrite(result.text.data(), 1, result.text.size(), stdout);
    std::fflush(stdout);
    result.text.clear();
  } else {
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
  }
  char answer[8];
  if (!std::fgets(answer, sizeof answer, stdin)) return false;
  return answer[0] == 'y' || answer[0] == 'Y';
}

void remove_copies(const Plan& plan, const PlanGroup& group, Result& result, ActOutput output) {
  const PlanFile& keep = plan.files[group.first];
  for (uint32_t i = 1; i < group.count; ++i) {
    const PlanFile& copy = plan.files[group.first + i];
    if (!survivor_intact(keep)) {
      result.errors.push_back(fmt("%s: not deleted: the kept file %s is missing or changed", copy.entry->path, keep.entry->path));
      continue;
    }
    std::string reason = remove_checked(copy);
    if (!reason.empty()) result.errors.push_back(fmt("%s: %s", copy.entry->path, reason.c_str()));
    else if (output == ActOutput::report) result.text += fmt("deleted %s\n", copy.entry->path);
    else result.errors.push_back(fmt("deleted %s", copy.entry->path));
  }
}
