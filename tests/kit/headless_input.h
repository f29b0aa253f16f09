// Input for a window of the headless window system, made as a person makes it: native key and
// button messages that the layer's window procedure turns into X events. They are delivered when
// the display is next read (XPending, XNextEvent).
#pragma once

#include <string>

#include "winx11/x11_win32.h"

// A key press and its release; vk is the window system's virtual-key code (an upper-case letter
// or digit for those keys, 0x09 Tab, 0x20 space, 0x0D Return), text what it types. With shift,
// the Shift key is held for it.
void headless_key(Window window, int vk, const std::string& text, bool shift = false);

// A press and a release of the mouse button at (x, y) in the window.
void headless_click(Window window, int x, int y, int button = 1);
