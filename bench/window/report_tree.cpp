/*
 * Builds the scan's input on disk in the constructor and deletes it in the destructor. Pairs are
 * written in rising order from 0, because the first pair of each folder creates the folder that
 * the next ones need. When a step fails, what was written is removed and path_ is left empty,
 * which also tells the destructor that there is nothing to delete.
 */
#include "report_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr int kPairsPerFolder = 250;

// Fails on an existing file (O_EXCL) and on a short write. The calls stand left of each && so that
// the descriptor is closed whatever failed before.
bool write_file(const std::string& path, const std::string& content, time_t mtime) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  // Set after the write, which would itself move the modification time to now.
  timespec times[2] = {{mtime, 0}, {mtime, 0}};
  ok = futimens(fd, times) == 0 && ok;
  return close(fd) == 0 && ok;
}

}  // namespace

ReportTree::ReportTree(int pairs) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "twinsift-window-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = "cannot create a temporary folder: " + std::string(std::strerror(errno));
    return;
  }
  path_ = pattern;
  for (int pair = 0; pair < pairs; ++pair) {
    if (!write_pair(pair)) {
      error_ = "cannot write the tree: " + std::string(std::strerror(errno));
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
      path_.clear();
      return;
    }
  }
}

ReportTree::~ReportTree() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// A folder of kPairsPerFolder pairs; the kept file of each pair is the newer one.
bool ReportTree::write_pair(int pair) {
  char folder[32];
  // Pair 249 still goes to /d000; pair 250 creates /d001.
  std::snprintf(folder, sizeof folder, "/d%03d", pair / kPairsPerFolder);
  std::string dir = path_ + folder;
  if (pair % kPairsPerFolder == 0 && mkdir(dir.c_str(), 0700) != 0) return false;
  char name[32];
  std::snprintf(name, sizeof name, "/g%06d", pair);
  std::string content = "pair " + std::to_string(pair) + "\n";
  return write_file(dir + name + "n.txt", content, 2000000000) &&
         write_file(dir + name + "o.txt", content, 1000000000);
}
