// The window's tests: a private Xvfb, the binary's environment pointed at it, and the ways a
// person or a window manager reaches the window there.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kit/run_outputs.h"
#include "tests/kit/run_program.h"
#include "tests/kit/xvfb.h"

// DISPLAY names the server; no theme, render mode or window system comes from outside.
ProgramOptions on_display(const std::string& display);

class WindowServer : public testing::Test {
 protected:
  static constexpr const char* kTitle = "twinsift - util_slatework";

  void SetUp() override { ASSERT_FALSE(server.display().empty()) << server.error(); }

  ProgramOptions on_server() const { return on_display(server.display()); }
  ProgramRun tool(const std::vector<std::string>& argv) const;

  // The server id of the mapped window; empty when none shows within ten seconds.
  std::string find_window() const;
  // Sends the close request a window manager sends (the window may already be gone).
  void request_close(const std::string& xid) const;
  // The window's pixels on the server; width 0 when they cannot be read.
  RgbImage server_image(const std::string& xid, int x, int y, int width, int height) const;

  Xvfb server;
};
