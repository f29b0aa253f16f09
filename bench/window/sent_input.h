// Keys and clicks sent to a window through the X server from a connection of their own, as
// events the server delivers to the window's client like any other input.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>

class SentInput {
 public:
  SentInput(const std::string& display, std::uint32_t window);  // ok() tells whether it connected
  ~SentInput();
  SentInput(const SentInput&) = delete;
  SentInput& operator=(const SentInput&) = delete;

  bool ok() const { return keycodes_ != nullptr; }
  // The first keycode that gives keysym without modifiers; 0 when none does.
  xcb_keycode_t keycode(std::uint32_t keysym) const;
  void key(xcb_keycode_t keycode);
  void click(int x, int y);  // press and release of the first button
  // One wheel notch at (x, y) in the window: button 4 away from the user, 5 toward. A wheel
  // event is placed by its root coordinates, so they are the window's point on the screen.
  void wheel(int x, int y, std::uint8_t button);

 private:
  void send(std::uint8_t type, std::uint8_t detail, int x, int y, std::uint32_t mask,
            int root_x = 0, int root_y = 0);
  xcb_connection_t* conn_ = nullptr;
  std::uint32_t window_ = 0;
  std::uint32_t root_ = 0;
  xcb_get_keyboard_mapping_reply_t* keycodes_ = nullptr;
  xcb_keycode_t min_keycode_ = 0;
};
