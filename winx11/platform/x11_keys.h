// How an X keysym is reported as a virtual key, for the keyboard table of the layer above.
#pragma once

#include <cstdint>

namespace platform {

// The virtual-key code of a key whose unshifted keysym is `keysym`; `extended` is set for the
// keys that a PC keyboard reports as extended (the navigation block, keypad Enter and Divide,
// the right Control and Alt). 0 when no virtual key stands for it.
int x11_virtual_key(uint32_t keysym, bool& extended);

// Keypad keysyms, whose meaning depends on Num Lock and so must be read with the modifiers.
bool x11_is_keypad_keysym(uint32_t keysym);

}  // namespace platform
