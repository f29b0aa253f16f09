// The window in this test process, on the headless window system: opened once, put back into
// its state at start before each test, and driven by native input that goes through the
// layer's window procedure and the window's own routing, as the event loop does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/gui/gui_state.h"
#include "app/gui/window_table.h"

class WindowSession : public ::testing::Test {
 protected:
  void SetUp() override;

  // Handles every queued event as the event loop does: routed, and drawn when a widget took it.
  void pump();
  void key(int vk, const std::string& text = "", bool shift = false);
  void click(int x, int y, int button = 1);
  // Resizes the window as a window manager does, and lets it follow.
  void resize(int width, int height);

  // The row of the widget that has the focus; null when none has.
  static const WidgetRow* focused_row();
  // The window's pixels, row by row.
  static std::vector<std::uint32_t> window_pixels(int& width, int& height);
};
