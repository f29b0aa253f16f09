// The time from starting the real binary to its first complete frame on the server, seen from
// outside: a client of its own learns the window from the root's substructure events and reads
// the whole window back again and again. The finished frame is the one that has stayed
// unchanged for half a second after the example report's echo; the figure is the end of the
// first read-back that already showed exactly that frame.
#pragma once

#include <string>
#include <vector>

struct FirstFrame {
  double ms = 0;       // from just before the spawn to the end of the first matching read-back
  double poll_ms = 0;  // the median time of one read-back: the figure's resolution
  int width = 0, height = 0;
  std::string error;  // empty on success
};

// Runs `program args` with DISPLAY set to display and the window system, theme and render mode
// variables of the environment removed, then ends it.
FirstFrame first_frame(const std::string& program, const std::vector<std::string>& args,
                       const std::string& display);
