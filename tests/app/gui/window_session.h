// The window in this test process, on the headless window system: opened once, put back into
// its state at start before each test, and driven by native input that goes through the
// layer's window procedure and the window's own routing, as the event loop does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/gui/gui_state.h"
#include "app/gui/window_table.h"
#include "tests/kit/headless_input.h"

// The window of this process, opened on first use, with its size, texts, check box and focus as
// at start: the fixture's set-up, also for a test that compares it with another process's window.
void start_window_here();
// Handles every queued event as the event loop does: routed, and drawn when a widget took it.
void pump_window_here();
// The window's pixels, row by row.
std::vector<std::uint32_t> window_pixels(int& width, int& height);

class WindowSession : public ::testing::Test {
 protected:
  void SetUp() override;

  // Handles every queued event as the event loop does: routed, and drawn when a widget took it.
  void pump();
  // Input as tests/kit/headless_input.h makes it, each handled before it returns.
  void key(int vk, const std::string& text = "", unsigned modifiers = kNoModifiers);
  void character(unsigned long keysym, const std::string& text);
  void click(int x, int y, int button = 1, unsigned modifiers = kNoModifiers);
  void drag(int x0, int y0, int x1, int y1);
  void wheel(int x, int y, int notches);
  // Resizes the window as a window manager does, and lets it follow.
  void resize(int width, int height);

  // The row of the widget that has the focus; null when none has.
  static const WidgetRow* focused_row();
};
