// The deletion's way into the scanned tree: every directory opened from the tree's root one
// name at a time without following links, so that whatever was put in the tree since the scan a
// removal stays inside it, and no path is too long to reach.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "app/base/descriptor.h"

// Why a file of the tree could not be reached.
struct TreeMiss {
  enum class Kind { none, through_link, not_regular, system };
  Kind kind = Kind::none;
  int error = 0;  // with system: the errno value
  bool gone() const { return kind == Kind::system && (error == ENOENT || error == ENOTDIR); }
};

// The directory holding `path` (which the walk made as root + "/" + names) and the file's own
// name in it; an invalid handle and `miss` when a name on the way is missing or a link.
Descriptor open_parent(const std::string& root, const char* path, std::string& name,
                       TreeMiss& miss);

// The regular file `name` in `dir`, opened for reading; `st` is its status. Neither a link nor
// anything but a regular file is opened (a device or a pipe could block or act on the open).
Descriptor open_regular(int dir, const std::string& name, struct stat& st, TreeMiss& miss);

// Both steps: the regular file at `path` in the tree.
Descriptor open_tree_file(const std::string& root, const char* path, struct stat& st,
                          TreeMiss& miss);
