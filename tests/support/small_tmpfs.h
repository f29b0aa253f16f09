// A small file system that tests can fill up: a tmpfs mounted in a mount namespace of this
// process's own, so no other process on the machine sees it. Needs root (or the right to make
// mount namespaces); where that is refused, mounted() is false and why_not() says why.
#pragma once

#include <string>

#include "tests/support/temp_dir.h"

class SmallTmpfs {
 public:
  explicit SmallTmpfs(const std::string& size = "256k");
  ~SmallTmpfs();  // unmounts; the namespace stays with the process, unchanged otherwise
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  const std::string& path() const { return dir_.path(); }

  // Takes every free byte with a hidden filler file in path(); false when the file system did
  // not end up full. empty() removes the filler again.
  bool fill();
  void empty();

 private:
  TempDir dir_;
  bool mounted_ = false;
  std::string why_not_;
};
