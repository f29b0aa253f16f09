/*
 * Makes the folders first, then creates each file and sets its length with ftruncate, so no data
 * is written.
 */
#include "tests/kit/sparse_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

bool make_sparse_tree(const std::string& root, size_t count) {
  for (size_t dir = 0; dir * 1000 < count; ++dir)
    if (mkdir((root + "/dir" + std::to_string(dir)).c_str(), 0700) != 0) return false;
  for (size_t i = 0; i < count; ++i) {
    char name[128];
    std::snprintf(name, sizeof name, "%s/dir%zu/generated-file-%08zu.dat", root.c_str(), i / 1000,
                  i);
    // Files 0 and 10 get size 1, files 20 and 30 size 2, while file 11 gets 100011.
    off_t size = i % 10 == 0 ? static_cast<off_t>(1 + i / 20) : static_cast<off_t>(100000 + i);
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ftruncate(fd, size) == 0;
    close(fd);
    if (!ok) return false;
  }
  return true;
}
