/*
 * Tests a typed directory with stat and a keep word with the engine's own parser, and works out
 * the directory's absolute path only once it is known to be one.
 */
#include "app/front/window_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/base/fmt.h"
#include "app/engine/keep_policy.h"

namespace {

// The directory as the process reaches it: without links where the system resolves the path,
// otherwise joined to the working directory.
std::string absolute_path(const std::string& dir) {
  // Given null, realpath and getcwd return malloc'd buffers, hence the free deleter.
  std::unique_ptr<char, decltype(&std::free)> real(realpath(dir.c_str(), nullptr), &std::free);
  if (real) return real.get();
  if (dir[0] == '/') return dir;
  std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) + "/" + dir : dir;
}

}  // namespace

bool keep_word_known(const std::string& word) {
  // The parser answers `first` for a word it does not know, so that one value stands for every
  // unknown word.
  return parse_keep_policy(word) != KeepPolicy::first;
}

bool check_directory(const std::string& dir, std::string& absolute, std::string& error_line) {
  struct stat st;
  if (dir.empty() || stat(dir.c_str(), &st) != 0) {
    // An empty name never reaches stat, which leaves errno unset by this call, so ENOENT is
    // supplied by hand.
    int error = dir.empty() ? ENOENT : errno;
    error_line = error == ENOENT || error == ENOTDIR ? kNoSuchDirectoryLine + dir
                                                     : fmt("twinsift: cannot open directory %s: %s",
                                                           dir.c_str(), std::strerror(error));
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error_line = kNoSuchDirectoryLine + dir;
    return false;
  }
  absolute = absolute_path(dir);
  return true;
}
