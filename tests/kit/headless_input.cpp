#include "tests/kit/headless_input.h"

#include <cstring>

#include "winx11/platform/headless.h"
#include "winx11/platform/virtual_keys.h"
#include "winx11/window_internal.h"

namespace {

using platform::WsMessage;
using platform::WsMessageKind;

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

}  // namespace

void headless_key(Window window, int vk, const std::string& text, bool shift) {
  if (shift) platform::headless_set_key(platform::kVkShift, true);
  WsMessage down;
  down.kind = WsMessageKind::key_down;
  down.vk = vk;
  std::strncpy(down.text, text.c_str(), sizeof down.text - 1);
  send(window, down);
  WsMessage up = down;
  up.kind = WsMessageKind::key_up;
  up.text[0] = '\0';
  send(window, up);
  if (shift) platform::headless_set_key(platform::kVkShift, false);
}

void headless_click(Window window, int x, int y, int button) {
  WsMessage press;
  press.kind = WsMessageKind::button_down;
  press.x = x;
  press.y = y;
  press.button = button;
  press.held = held_bit(button);
  send(window, press);
  WsMessage release = press;
  release.kind = WsMessageKind::button_up;
  release.held = 0;
  send(window, release);
}
