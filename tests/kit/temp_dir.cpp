/*
 * Makes, fills, times and removes the directories that tests work in. TempDir owns one directory:
 * its destructor restores permissions, tries the standard recursive removal, and falls back to
 * remove_tree_by_handles when something is left. That fallback goes down and up with openat
 * relative to the current handle, so no path grows with the depth. The remaining functions are
 * independent helpers for contents and timestamps.
 */
#include "tests/kit/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// A subdirectory of the open directory `dir`, or "" when it has none; removes every other entry.
std::string remove_all_but_a_subdirectory(int dir) {
  // closedir closes the duplicate, so the caller's handle stays open for the calls relative to it.
  DIR* listing = fdopendir(dup(dir));
  if (!listing) return "";
  std::string sub;
  while (const dirent* entry = readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat st;
    // Without following links, a symbolic link to a directory counts as a plain entry and is
    // unlinked, so its target is never entered.
    if (fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
      sub = entry->d_name;
    else
      unlinkat(dir, entry->d_name, 0);
  }
  closedir(listing);
  return sub;
}

}  // namespace

void remove_tree_by_handles(const std::string& path) {
  int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  std::vector<std::string> below;  // the names from `path` down to `dir`
  while (dir >= 0) {
    // Deleting entries needs write and search rights on the directory that holds them.
    fchmod(dir, 0700);
    std::string sub = remove_all_but_a_subdirectory(dir);
    if (!sub.empty()) {
      int next = openat(dir, sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // The current handle is still open here and is closed after the loop.
      if (next < 0) break;
      close(dir);
      dir = next;
      below.push_back(sub);
      continue;
    }
    if (below.empty()) break;
    // The parent is reached through the handle, and the name kept in `below` then removes the
    // emptied child.
    int up = openat(dir, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(dir);
    dir = up;
    // What cannot go would be found again at once: give up instead.
    if (dir >= 0 && unlinkat(dir, below.back().c_str(), AT_REMOVEDIR) != 0) break;
    below.pop_back();
  }
  if (dir >= 0) close(dir);
  rmdir(path.c_str());
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "twinsift-tests-XXXXXX").string();
  // mkdtemp replaces the X's inside `pattern`, which then holds the real name.
  if (mkdtemp(pattern.data()))
    path_ = pattern;
  else
    ADD_FAILURE() << "mkdtemp failed";
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  // Tests chmod things away; give the owner its rights back so everything can go.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // The rights are added before the iterator advances, which is when it opens this directory.
    // Links are left out because the change would reach their target.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  // The walk visits only what lies below path_, so the top directory gets its rights separately.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
  if (std::filesystem::exists(path_, ec)) remove_tree_by_handles(path_);
}

std::string TempDir::write(const std::string& relative, const std::string& content) const {
  std::filesystem::path full = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(full.parent_path());
  return write_file(full.string(), content);
}

std::string write_file(const std::string& path, const std::string& content) {
  // The temporary stream is closed at the end of this statement, so the content is written out
  // before the path is returned.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void wait_until_settled(const std::string& dir) {
  time_t newest = 0;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    struct stat st;
    // A link is judged by its own change time. With nothing to look at, newest stays 0 and the
    // wait ends at once.
    if (lstat(it->path().c_str(), &st) == 0) newest = std::max(newest, st.st_ctim.tv_sec);
  }
  // The scan wants the change before the second it starts in, less a tick of the coarse clock
  // that stamps the times; 20 ms is a few ticks past that second's start.
  constexpr long kMargin = 20000000;
  for (;;) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    // With newest 100 and the clock at 100.700, the wait is 1000 + 20 - 700 = 320 ms, up to
    // 101.020.
    long long wait_ns =
        static_cast<long long>(newest + 1 - now.tv_sec) * 1000000000LL + kMargin - now.tv_nsec;
    if (wait_ns <= 0) return;
    // The clock is read again after the sleep, because the coarse clock may still be behind.
    std::this_thread::sleep_for(std::chrono::nanoseconds(wait_ns));
  }
}

// Both times get zero nanoseconds, and a symbolic link is stamped itself instead of its target.
void set_mtime(const std::string& path, long long seconds) {
  timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    ADD_FAILURE() << "utimensat " << path;
}
