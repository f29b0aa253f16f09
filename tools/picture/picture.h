// The pictures of the toolkit's drawing that the picture tool writes: each one drawn off-screen
// on the headless window system, in the flat look and under themes, side by side.
#pragma once

#include "winx11/x11_win32.h"

struct Picture {
  const char* name;   // as the tool's argument names it
  const char* shows;  // one line for the usage text
  int width, height, depth;
  void (*draw)(Display* display, Pixmap picture, GC gc);
};

extern const Picture kCardsPicture;        // cards.cpp
extern const Picture kTextWidgetsPicture;  // text_widgets.cpp
extern const Picture kWidgetsPicture;      // widgets.cpp
