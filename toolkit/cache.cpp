#include "toolkit/cache.h"

#include <cstdlib>
#include <cstring>

namespace {

int render_mode_from_env() {
  const char* value = std::getenv("ORVANE_RENDER_MODE");
  if (!value) return 2;
  if (std::strcmp(value, "immediate") == 0) return 0;
  if (std::strcmp(value, "dirty") == 0) return 1;
  return 2;
}

}  // namespace

namespace xf {

int& render_mode_state() {
  static int mode = render_mode_from_env();
  return mode;
}

bool& prerender_state() {
  static bool prerender = false;
  return prerender;
}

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
