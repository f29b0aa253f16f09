/*
 * Makes the missing directories above a file and records them, so that exactly those can be taken
 * back.
 */
#include "fileio/make_parents.h"

#include <sys/stat.h>
#include <unistd.h>

std::vector<std::string> ov_make_parent_dirs(const std::string& path, mode_t mode) {
  std::vector<std::string> made;
  size_t last_slash = path.rfind('/');
  if (last_slash == std::string::npos || last_slash == 0) return made;
  const std::string dir = path.substr(0, last_slash);
  std::string prefix;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      // The empty prefix before a leading slash is skipped. An existing directory makes mkdir
      // fail, which keeps it out of `made`.
      if (!prefix.empty() && mkdir(prefix.c_str(), mode) == 0) made.push_back(prefix);
    }
    if (i < dir.size()) prefix += dir[i];
  }
  return made;
}

void ov_remove_made_dirs(const std::vector<std::string>& made) {
  for (size_t i = made.size(); i-- > 0;) rmdir(made[i].c_str());
}
