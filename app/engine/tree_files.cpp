/*
 * Reaches a file by stepping from one directory handle to the next, so each name is resolved on
 * its own. open_tree_file chains open_parent, which ends at the file's directory, and
 * open_regular, which opens the last name there. A failure comes back as an invalid handle with
 * its reason in `miss`.
 */
#include "app/engine/tree_files.h"

#include <fcntl.h>

#include <cerrno>

namespace {

TreeMiss system_miss(int error) { return {TreeMiss::Kind::system, error}; }

}  // namespace

Descriptor open_parent(const std::string& root, const char* path, std::string& name,
                       TreeMiss& miss) {
  // The walk makes every path root + "/" + names.
  std::string rest = path + root.size() + 1;
  // Handles that only name a directory need no right to read it, just as a lookup along the
  // path does.
  Descriptor dir(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) miss = system_miss(errno);
  // With "a/b/c.txt" left, this opens a, then b from a, and stops with "c.txt" as the name.
  for (size_t slash; dir.valid() && (slash = rest.find('/')) != std::string::npos;
       rest.erase(0, slash + 1)) {
    std::string sub = rest.substr(0, slash);
    Descriptor next(openat(dir.get(), sub.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // On Linux a link fails here with ENOTDIR, which gone() would take for a vanished file, so the
    // name is looked at again. errno is saved first, since fstatat may change it.
    if (!next.valid()) {
      int error = errno;
      struct stat st;
      bool link =
          fstatat(dir.get(), sub.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
      miss = link ? TreeMiss{TreeMiss::Kind::through_link, 0} : system_miss(error);
    }
    dir = std::move(next);
  }
  name = rest;
  return dir;
}

Descriptor open_regular(int dir, const std::string& name, struct stat& st, TreeMiss& miss) {
  struct stat named;
  if (fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
    miss = system_miss(errno);
    return Descriptor();
  }
  if (!S_ISREG(named.st_mode)) {
    miss = {TreeMiss::Kind::not_regular, 0};
    return Descriptor();
  }
  // O_NONBLOCK keeps a pipe swapped in since the look from holding up the open; a link swapped in
  // gives ELOOP.
  Descriptor file(
      openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) {
    miss = errno == ELOOP ? TreeMiss{TreeMiss::Kind::not_regular, 0} : system_miss(errno);
    return Descriptor();
  }
  // Taken from the handle, so `st` describes the opened file even if the name has since moved on.
  if (fstat(file.get(), &st) != 0) {
    miss = system_miss(errno);
    return Descriptor();
  }
  // Swapped for something else between the look and the open.
  if (!S_ISREG(st.st_mode)) {
    miss = {TreeMiss::Kind::not_regular, 0};
    return Descriptor();
  }
  return file;
}

Descriptor open_tree_file(const std::string& root, const char* path, struct stat& st,
                          TreeMiss& miss) {
  std::string name;
  Descriptor dir = open_parent(root, path, name, miss);
  if (!dir.valid()) return dir;
  return open_regular(dir.get(), name, st, miss);
}
