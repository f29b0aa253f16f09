#include "app/reads/rotational.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/base/fmt.h"

namespace {

// The number in the file, or -1 when it is missing or holds none.
long long read_number(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return -1;
  long long number = -1;
  if (std::fscanf(file, "%lld", &number) != 1) number = -1;
  std::fclose(file);
  return number;
}

// A value of the device's block queue. A partition has no queue of its own; the whole disk
// above it has.
long long queue_value(uint64_t device, const char* name) {
  std::string dir = fmt("/sys/dev/block/%u:%u", major(device), minor(device));
  long long value = read_number(dir + "/queue/" + name);
  if (value < 0) value = read_number(dir + "/../queue/" + name);
  return value;
}

}  // namespace

bool device_is_rotational(uint64_t device) { return queue_value(device, "rotational") == 1; }

int64_t device_request_bytes(uint64_t device) {
  const long long kib = std::max(128LL, queue_value(device, "max_sectors_kb"));
  return static_cast<int64_t>(kib) * 1024;
}
