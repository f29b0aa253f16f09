#include "app/rotational.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/fmt.h"

namespace {

// -1 when the flag file is missing.
int read_flag(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return -1;
  int flag = std::fgetc(file);
  std::fclose(file);
  return flag == '1' ? 1 : flag == '0' ? 0 : -1;
}

}  // namespace

bool device_is_rotational(uint64_t device) {
  std::string dir = fmt("/sys/dev/block/%u:%u", major(device), minor(device));
  int flag = read_flag(dir + "/queue/rotational");
  // A partition has no queue of its own; the whole disk above it has.
  if (flag < 0) flag = read_flag(dir + "/../queue/rotational");
  return flag == 1;
}

bool file_cached(const char* path, int64_t size) {
  if (size <= 0) return true;
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t span = static_cast<size_t>(size);
  bool cached = false;
  // Mapping touches no page; mincore only asks which ones are resident.
  void* map = mmap(nullptr, span, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return false;
  std::vector<unsigned char> pages((span + page - 1) / page);
  if (mincore(map, span, pages.data()) == 0)
    cached = std::all_of(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; });
  munmap(map, span);
  return cached;
}
