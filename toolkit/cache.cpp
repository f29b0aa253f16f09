/*
 * Keeps the caching switch in one static int, so a value stored through the reference beforehand
 * bypasses the environment.
 */
#include "toolkit/cache.h"

#include <cstdlib>
#include <cstring>

namespace xf {

int& no_cache() {
  static int off = -1;
  return off;
}

bool caching_off() {
  int& off = no_cache();
  if (off < 0) {
    const char* value = std::getenv("ORVANE_NO_CACHE");
    off = value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "on") == 0) ? 1 : 0;
  }
  return off == 1;
}

}  // namespace xf
