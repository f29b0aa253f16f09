/*
 * Holds two process-wide settings in function-local statics and hands them out by reference, so
 * callers can overwrite them; the environment counts only at the first render_mode_state() call.
 */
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

}  // namespace xf
