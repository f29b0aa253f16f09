/*
 * Builds native window-system messages by hand and injects them into the headless platform, so a
 * test can type, click, drag and turn the wheel. The public functions fill in a WsMessage, and
 * send() addresses it to the native window behind the X window and queues it. Modifier keys are
 * not part of a message: hold() changes the platform's key state around the injection, so its
 * order relative to send() matters.
 */
#include "tests/kit/headless_input.h"

#include <cstring>

#include "winx11/platform/headless.h"
#include "winx11/platform/virtual_keys.h"
#include "winx11/window_internal.h"

namespace {

using platform::WsMessage;
using platform::WsMessageKind;

// An X window with no drawable record gives 0.
platform::WsWindow native(Window window) {
  winx11::DrawableImpl* record = winx11::find_drawable(window);
  return record ? static_cast<platform::WsWindow>(record->hwnd) : 0;
}

unsigned held_bit(int button) {
  switch (button) {
    case 1: return platform::kHeldLeft;
    case 2: return platform::kHeldMiddle;
    default: return platform::kHeldRight;
  }
}

void send(Window window, WsMessage message) {
  message.window = native(window);
  platform::headless_inject(message);
}

// The modifiers are down while the message is queued: it keeps the keys as they were then.
void hold(unsigned modifiers, bool down) {
  if (modifiers & kHoldShift) platform::headless_set_key(platform::kVkShift, down);
  if (modifiers & kHoldControl) platform::headless_set_key(platform::kVkControl, down);
}

WsMessage button_message(WsMessageKind kind, int x, int y, int button, unsigned held) {
  WsMessage m;
  m.kind = kind;
  m.x = x;
  m.y = y;
  m.button = button;
  m.held = held;
  return m;
}

}  // namespace

void headless_key(Window window, int vk, const std::string& text, unsigned modifiers) {
  hold(modifiers, true);
  WsMessage down;
  down.kind = WsMessageKind::key_down;
  down.vk = vk;
  std::strncpy(down.text, text.c_str(), sizeof down.text - 1);
  send(window, down);
  // The modifiers go up before the release is queued, so only the press is made with them down.
  hold(modifiers, false);
  WsMessage up = down;
  up.kind = WsMessageKind::key_up;
  // A release types nothing, so the text copied from the press is dropped.
  up.text[0] = '\0';
  send(window, up);
}

void headless_character(Window window, unsigned long keysym, const std::string& text) {
  WsMessage down;
  down.kind = WsMessageKind::key_down;
  down.vk = platform::kVkPacket;
  down.keysym = static_cast<uint32_t>(keysym);
  std::strncpy(down.text, text.c_str(), sizeof down.text - 1);
  send(window, down);
}

void headless_click(Window window, int x, int y, int button, unsigned modifiers) {
  hold(modifiers, true);
  // The held mask already includes the button going down; at the release it is 0.
  send(window, button_message(WsMessageKind::button_down, x, y, button, held_bit(button)));
  send(window, button_message(WsMessageKind::button_up, x, y, button, 0));
  hold(modifiers, false);
}

void headless_drag(Window window, int x0, int y0, int x1, int y1) {
  send(window, button_message(WsMessageKind::button_down, x0, y0, 1, platform::kHeldLeft));
  // One motion straight to the end point: button is 0 because none changes, while the mask keeps
  // the left one down.
  WsMessage move = button_message(WsMessageKind::motion, x1, y1, 0, platform::kHeldLeft);
  send(window, move);
  send(window, button_message(WsMessageKind::button_up, x1, y1, 1, 0));
}

void headless_wheel(Window window, int x, int y, int notches) {
  WsMessage wheel;
  wheel.kind = WsMessageKind::wheel;
  wheel.x = x;
  wheel.y = y;
  platform::ws().client_to_screen(native(window), wheel.x, wheel.y);  // wheels report the screen
  // Two notches toward the user, -2, give a delta of -240.
  wheel.wheel_delta = 120 * notches;
  send(window, wheel);
}
