/*
 * Builds X input events by hand and sends them to one window over a private connection. The
 * constructor fetches the keyboard mapping once, and keycode() searches that copy for the code
 * that key() takes. Keys, clicks and wheel notches all pass through send(), which flushes each
 * event at once.
 */
#include "sent_input.h"

#include <cstdlib>
#include <cstring>

SentInput::SentInput(const std::string& display, std::uint32_t window) : window_(window) {
  conn_ = xcb_connect(display.c_str(), nullptr);
  // keycodes_ stays null here, so ok() is false; the connection object must still be released,
  // which the destructor does.
  if (xcb_connection_has_error(conn_)) return;
  const xcb_setup_t* setup = xcb_get_setup(conn_);
  root_ = xcb_setup_roots_iterator(setup).data->root;
  min_keycode_ = setup->min_keycode;
  // Both ends of the range count: keycodes 8 to 255 make 248.
  keycodes_ = xcb_get_keyboard_mapping_reply(
      conn_,
      xcb_get_keyboard_mapping(
          conn_, setup->min_keycode,
          static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1)),
      nullptr);
}

SentInput::~SentInput() {
  std::free(keycodes_);
  xcb_disconnect(conn_);
}

xcb_keycode_t SentInput::keycode(std::uint32_t keysym) const {
  if (!keycodes_) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keycodes_);
  int count = xcb_get_keyboard_mapping_keysyms_length(keycodes_);
  int per = keycodes_->keysyms_per_keycode;
  // Steps from one keycode's first keysym to the next one's, the column without modifiers: with 7
  // per keycode and a lowest keycode of 8, a match at i = 210 gives 38.
  for (int i = 0; per > 0 && i < count; i += per)
    if (syms[i] == keysym) return static_cast<xcb_keycode_t>(min_keycode_ + i / per);
  return 0;
}

void SentInput::send(std::uint8_t type, std::uint8_t detail, int x, int y, std::uint32_t mask,
                     int root_x, int root_y) {
  // Key and button events share one layout.
  xcb_key_press_event_t event;
  // Leaves the fields not set below at zero, among them state: no modifier or button is held.
  std::memset(&event, 0, sizeof event);
  event.response_type = type;
  event.detail = detail;
  event.time = XCB_CURRENT_TIME;
  event.root = root_;
  event.event = window_;
  event.child = XCB_NONE;
  event.event_x = static_cast<std::int16_t>(x);
  event.event_y = static_cast<std::int16_t>(y);
  event.root_x = static_cast<std::int16_t>(root_x);
  event.root_y = static_cast<std::int16_t>(root_y);
  event.same_screen = 1;
  xcb_send_event(conn_, 0, window_, mask, reinterpret_cast<const char*>(&event));
  xcb_flush(conn_);
}

// Sends the press alone, with no release after it.
void SentInput::key(xcb_keycode_t keycode) {
  send(XCB_KEY_PRESS, keycode, 1, 1, XCB_EVENT_MASK_KEY_PRESS);
}

void SentInput::click(int x, int y) {
  send(XCB_BUTTON_PRESS, 1, x, y, XCB_EVENT_MASK_BUTTON_PRESS);
  send(XCB_BUTTON_RELEASE, 1, x, y, XCB_EVENT_MASK_BUTTON_RELEASE);
}

void SentInput::wheel(int x, int y, std::uint8_t button) {
  // Asked anew for each notch, so the root point stays right after the window has moved; without a
  // reply no notch is sent.
  xcb_translate_coordinates_reply_t* on_root = xcb_translate_coordinates_reply(
      conn_,
      xcb_translate_coordinates(conn_, window_, root_, static_cast<std::int16_t>(x),
                                static_cast<std::int16_t>(y)),
      nullptr);
  if (!on_root) return;
  const int root_x = on_root->dst_x, root_y = on_root->dst_y;
  std::free(on_root);
  send(XCB_BUTTON_PRESS, button, x, y, XCB_EVENT_MASK_BUTTON_PRESS, root_x, root_y);
  send(XCB_BUTTON_RELEASE, button, x, y, XCB_EVENT_MASK_BUTTON_RELEASE, root_x, root_y);
}
