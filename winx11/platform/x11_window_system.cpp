// The X11 backend; connects through XCB. Not wired up yet: opening it reports that.
#include "winx11/platform/window_system.h"

namespace platform {
namespace {

bool open(std::string& error) {
  error = "the x11 window system is not available in this build";
  return false;
}

}  // namespace

// Only open() is ever called before it succeeds; the rest stays with the headless backend.
const WindowSystem kX11WindowSystem = [] {
  WindowSystem table = kHeadlessWindowSystem;
  table.name = "x11";
  table.open = open;
  return table;
}();

}  // namespace platform
