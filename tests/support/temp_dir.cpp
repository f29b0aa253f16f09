/*
 * Gives a test a scratch directory that lives as long as its TempDir object, with free helpers to
 * write, read and date files by path. The constructor records the new directory in path_, write()
 * builds names on it, and the destructor deletes the tree under it; an empty path_ means there is
 * nothing to delete.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "twinsift-tests-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so pattern holds the real name only once the call has
  // succeeded.
  if (mkdtemp(pattern.data())) path_ = pattern;
  else ADD_FAILURE() << "mkdtemp failed";
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  // Tests chmod things away; give the owner its rights back so everything can go.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // is_directory() follows links and so does permissions(), so a link is skipped to keep its
    // target unchanged. The rights come before increment(), which is what opens the directory.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& content) const {
  std::filesystem::path full = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(full.parent_path());
  return write_file(full.string(), content);
}

std::string write_file(const std::string& path, const std::string& content) {
  // The temporary stream closes at the end of the statement, so the content is written out before
  // the path is returned.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void set_mtime(const std::string& path, long long seconds) {
  timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  // With NOFOLLOW a symlink gets the time itself, not its target.
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) ADD_FAILURE() << "utimensat " << path;
}
