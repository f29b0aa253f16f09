// Dead keys and compose sequences for the X11 backend's keyboard, through xkbcommon's compose
// tables for the user's locale. Without a table (a machine without them) every key types its
// own text.
#pragma once

#include <cstddef>
#include <cstdint>

struct xkb_context;

namespace platform::x11 {

void open_compose(xkb_context* context);
void close_compose();

enum class Composed {
  own_text,  // the key is not part of a sequence: it types what the keymap says
  nothing,   // the key began or continued a sequence, or cancelled one (and is swallowed)
  text,      // the key completed a sequence: text holds what it composed
};

// Feeds the keysym of a key press; text (size bytes) gets the composed UTF-8 when it completes.
Composed compose(uint32_t keysym, char* text, std::size_t size);

}  // namespace platform::x11
