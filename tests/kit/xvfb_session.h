// The layer's display on a private Xvfb through the x11 window system, a second connection to
// look at the server, and the tools that drive it: the fixture of the end-to-end layer tests.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <string>
#include <vector>

#include "tests/kit/run_program.h"
#include "tests/kit/xvfb.h"
#include "winx11/x11_win32.h"

class XvfbSession : public ::testing::Test {
 protected:
  void SetUp() override;  // opens the display; set the environment for it before
  void TearDown() override;

  // A mapped window; the title is unique per test so that xdotool finds this window only.
  Window open_window(const char* title, int width = 120, int height = 80);
  // Runs a tool against the server.
  ProgramRun tool(std::vector<std::string> argv);
  // The server's window id, found by title as a window manager or a test driver would.
  xcb_window_t server_window(const char* title);
  // Waits (pumping the layer) for the first event of the type; false after two seconds.
  bool wait_for(int type, XEvent& event);
  // Every event until the layer has been quiet for a while.
  std::vector<XEvent> settle();

  Xvfb server;
  Display* display = nullptr;
  xcb_connection_t* probe = nullptr;
};
