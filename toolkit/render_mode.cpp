#include "toolkit/render_mode.h"

#include <cstdlib>

namespace xf {

bool parse_render_mode(std::string_view name, RenderMode& mode, bool& prerender) {
  if (name == "immediate") {
    mode = RenderMode::immediate;
  } else if (name == "dirty") {
    mode = RenderMode::dirty;
  } else if (name == "retained") {
    mode = RenderMode::retained;
  } else if (name == "prerender") {
    mode = RenderMode::retained;
    prerender = true;
    return true;
  } else {
    return false;
  }
  prerender = false;
  return true;
}

namespace {

// The environment names a mode only; prerendering is a command-line request.
RenderMode render_mode_from_env() {
  RenderMode mode = RenderMode::retained;
  bool prerender = false;
  const char* value = std::getenv("ORVANE_RENDER_MODE");
  if (value) parse_render_mode(value, mode, prerender);
  return mode;
}

}  // namespace

RenderMode& render_mode_state() {
  static RenderMode mode = render_mode_from_env();
  return mode;
}

bool& prerender_state() {
  static bool prerender = false;
  return prerender;
}

}  // namespace xf
