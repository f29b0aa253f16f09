// The window while it scans a tree of a million files (sparse, made for the run): in this
// process, the time from another window going away to the window repainted, the progress updates
// a second, and the time from Escape to the frame that says "scan: stopped"; with the real binary,
// the time from the close request to the end of the process.
#pragma once

#include <xcb/xcb.h>

#include <string>
#include <vector>

struct RunningScanTimes {
  double tree_seconds = 0;  // making the tree
  double scan_seconds = 0;  // the whole scan, for scale
  std::vector<double> expose_ms, escape_ms, close_ms;
  double updates_per_second = 0;
  std::string error;  // empty on success
};

// The window of this process (gui_open done) is on `display` as `server_window`.
RunningScanTimes running_scan_times(const std::string& display, xcb_window_t server_window);
