// The US keyboard table: which keysym a virtual key stands for.
#pragma once

#include <cstdint>

// The keysym of a virtual key under the given Shift and Caps Lock state; `extended` tells the
// keypad Enter from the main one. 0 when the key is not in the table (it yields no event).
uint32_t keysym_for_virtual_key(int vk, bool shift, bool caps_lock, bool extended);
