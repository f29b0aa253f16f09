// Test interface of the headless window system: inject native messages, set the keyboard,
// mouse and clock, and read back what the layer did to its windows.
#pragma once

#include <cstdint>
#include <string>

#include "winx11/platform/window_system.h"

namespace platform {

struct HeadlessWindowInfo {
  bool visible = false;
  std::string title;
  int x = 0, y = 0;           // frame position (the frame has no decorations here)
  int width = 0, height = 0;  // client size
  int border_width = 0;       // as created
  uint32_t border_pixel = 0;
  unsigned presents = 0;     // present() calls so far
  WsRect last_present;       // area of the latest present()
  uint32_t first_pixel = 0;  // pixel (0, 0) as last presented
};

// False when the window does not exist (never created, or destroyed).
bool headless_window_info(WsWindow window, HeadlessWindowInfo& info);
// Queues a message for the next pump, from any thread; wakes a waiting wait().
void headless_inject(const WsMessage& message);
void headless_set_key(int vk, bool down, bool toggled = false);
void headless_set_pointer(int x, int y);
// Fixes the tick count (for repeatable event times) until headless_reset_input.
void headless_set_tick(uint32_t tick);
// All keys up and untoggled, pointer at (0, 0), the clock running again.
void headless_reset_input();
WsWindow headless_capture();  // 0 when no window has captured the pointer

}  // namespace platform
