// Prints the render mode and prerender flag that parsing the command line leaves behind.
#include <cstdio>

#include "framework/options.h"
#include "toolkit/render_mode.h"

int main(int argc, char** argv) {
  OvOptions opts;
  if (ov_options_parse(argc, argv, "probe", "0", "", {}, {}, opts) != 0) return 2;
  std::printf("%d %d\n", static_cast<int>(xf::render_mode_state()), xf::prerender_state() ? 1 : 0);
  return 0;
}
