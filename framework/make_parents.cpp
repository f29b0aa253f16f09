/*
 * Grows the directory text character by character, calling mkdir at each slash and at the end; the
 * empty prefix before a leading slash is skipped.
 */
#include "framework/make_parents.h"

#include <sys/stat.h>

void ov_make_parent_dirs(const std::string& path) {
  size_t last_slash = path.rfind('/');
  if (last_slash == std::string::npos || last_slash == 0) return;
  const std::string dir = path.substr(0, last_slash);
  std::string prefix;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      if (!prefix.empty()) mkdir(prefix.c_str(), 0755);
    }
    if (i < dir.size()) prefix += dir[i];
  }
}
