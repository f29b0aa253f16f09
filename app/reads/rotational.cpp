#include "app/reads/rotational.h"

#include <sys/sysmacros.h>

#include <cstdio>
#include <string>

#include "app/base/fmt.h"

namespace {

// -1 when the flag file is missing.
int read_flag(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return -1;
  int flag = std::fgetc(file);
  std::fclose(file);
  if (flag == '1') return 1;
  if (flag == '0') return 0;
  return -1;
}

}  // namespace

bool device_is_rotational(uint64_t device) {
  std::string dir = fmt("/sys/dev/block/%u:%u", major(device), minor(device));
  int flag = read_flag(dir + "/queue/rotational");
  // A partition has no queue of its own; the whole disk above it has.
  if (flag < 0) flag = read_flag(dir + "/../queue/rotational");
  return flag == 1;
}
