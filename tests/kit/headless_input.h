// Input for a window of the headless window system, made as a person makes it: native key and
// button messages that the layer's window procedure turns into X events. They are delivered when
// the display is next read (XPending, XNextEvent).
#pragma once

#include <string>

#include "winx11/x11_win32.h"

// Modifier keys held for one key or click.
enum HeadlessModifiers : unsigned { kNoModifiers = 0, kHoldShift = 1, kHoldControl = 2 };

// A key press and its release; vk is the window system's virtual-key code (an upper-case letter
// or digit for those keys, 0x09 Tab, 0x20 space, 0x0D Return), text what it types.
void headless_key(Window window, int vk, const std::string& text,
                  unsigned modifiers = kNoModifiers);

// A typed character that no key stands for (such as "é"), under its keysym.
void headless_character(Window window, unsigned long keysym, const std::string& text);

// A press and a release of the mouse button at (x, y) in the window.
void headless_click(Window window, int x, int y, int button = 1, unsigned modifiers = kNoModifiers);

// Wheel notches at (x, y) in the window: positive away from the user (button 4), negative
// toward (button 5).
void headless_wheel(Window window, int x, int y, int notches);

// Button 1 pressed at (x0, y0), moved to (x1, y1) and released there.
void headless_drag(Window window, int x0, int y0, int x1, int y1);
