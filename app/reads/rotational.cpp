#include "app/reads/rotational.h"

#include <sys/mman.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>

#include "app/base/fmt.h"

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

bool range_cached(int fd, off_t offset, size_t size) {
  if (size == 0) return true;
  const off_t page = sysconf(_SC_PAGESIZE);
  const off_t start = offset / page * page;
  const size_t span = static_cast<size_t>(offset - start) + size;
  // Mapping touches no page; mincore only asks which ones are resident.
  void* map = mmap(nullptr, span, PROT_READ, MAP_SHARED, fd, start);
  if (map == MAP_FAILED) return false;
  const size_t pages = (span + static_cast<size_t>(page) - 1) / static_cast<size_t>(page);
  unsigned char resident[64];
  bool cached = pages <= sizeof resident && mincore(map, span, resident) == 0;
  for (size_t i = 0; cached && i < pages; ++i) cached = resident[i] & 1;
  munmap(map, span);
  return cached;
}
