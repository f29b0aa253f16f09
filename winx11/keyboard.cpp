// Key events and the table that lets XLookupString answer from an event's serial alone: the
// typed text under the serial, the keysym (in decimal) under the serial with its top bit flipped.
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "winx11/key_table.h"
#include "winx11/platform/virtual_keys.h"
#include "winx11/window_internal.h"

namespace winx11 {
namespace {

// Serial 5 keeps its text under 5 and its keysym under 0x80000005. The two kinds of entry stay
// apart as long as serials are below 0x80000000.
constexpr std::uint32_t kKeysymSlot = 0x80000000u;

std::unordered_map<std::uint32_t, std::string> g_key_text;

// Null means no entry, which differs from an entry holding empty text.
const std::string* key_text(std::uint32_t key) {
  auto it = g_key_text.find(key);
  return it == g_key_text.end() ? nullptr : &it->second;
}

KeySym keysym_of(const XKeyEvent* event) {
  const std::string* digits = key_text(event->serial ^ kKeysymSlot);
  return digits ? static_cast<KeySym>(std::stoul(*digits)) : 0;
}

}  // namespace

bool translate_key(Window id, const platform::WsMessage& message) {
  const platform::WindowSystem& ws = platform::ws();
  KeySym keysym = keysym_for_virtual_key(message.vk, ws.key_down(platform::kVkShift),
                                         ws.key_toggled(platform::kVkCapital), message.extended);
  // A character that no key of the table stands for still reaches the client, under its own
  // keysym: otherwise it could not be typed at all.
  if (!keysym && message.vk == platform::kVkPacket) keysym = message.keysym;
  if (!keysym) return false;
  bool press = message.kind == platform::WsMessageKind::key_down;
  XEvent event{};
  XKeyEvent& key = event.xkey;
  key.type = press ? KeyPress : KeyRelease;
  key.window = id;
  key.root = 1;
  key.time = ws.tick_ms();
  ws.pointer_position(key.x, key.y);
  ws.screen_to_client(message.window, key.x, key.y);
  key.state = state_mask();
  key.keycode = static_cast<unsigned>(message.vk);
  key.same_screen = True;
  enqueue(event);
  std::uint32_t serial = g_serial;
  if (press)
    g_key_text[serial] = std::string(message.text, strnlen(message.text, sizeof message.text));
  g_key_text[serial ^ kKeysymSlot] = std::to_string(keysym);
  return true;
}

}  // namespace winx11

using namespace winx11;

int XLookupString(XKeyEvent* event, char* buffer, int bytes_buffer, KeySym* keysym_return,
                  XComposeStatus*) {
  if (!event) return 0;
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  if (keysym_return) *keysym_return = keysym_of(event);
  const std::string* text = key_text(event->serial);
  if (!text || !buffer || bytes_buffer <= 0) return 0;
  size_t count = std::min(static_cast<size_t>(bytes_buffer), text->size());
  std::memcpy(buffer, text->data(), count);
  return static_cast<int>(count);
}

// The index is ignored, since the stored keysym already reflects the modifiers at translation
// time.
KeySym XLookupKeysym(XKeyEvent* event, int) {
  if (!event) return 0;
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  return keysym_of(event);
}

int Xutf8LookupString(XIC, XKeyEvent* event, char* buffer, int bytes_buffer, KeySym* keysym_return,
                      Status* status_return) {
  Status unused;
  Status& status = status_return ? *status_return : unused;
  status = XLookupNone;
  if (!event) return 0;
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  KeySym keysym = keysym_of(event);
  if (keysym_return) *keysym_return = keysym;
  const std::string* text = event->type == KeyPress ? key_text(event->serial) : nullptr;
  if (!text || text->empty()) {
    if (keysym) status = XLookupKeySym;
    return 0;
  }
  int length = static_cast<int>(text->size());
  if (!buffer || bytes_buffer < length) {  // never a part of a character
    status = XBufferOverflow;
    return length;
  }
  std::memcpy(buffer, text->data(), text->size());
  status = keysym ? XLookupBoth : XLookupChars;
  return length;
}
