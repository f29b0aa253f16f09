// GtkButton: a push button. A polished control body with a centred label cut to fit, a pressed
// look, a focus ring, and a click on release of mouse button 1 inside it, or on Return or space
// while it has the focus.
#pragma once

#include <functional>

#include "toolkit/srgb.h"
#include "toolkit/widgets/widget_core.h"

struct GtkButton : WidgetCore {
  GtkButton() { type_name = "GtkButton"; }

  bool pressed = false;      // button 1 went down on it and has not been released
  bool inner_frame = false;  // a frame one pixel inside the edge
  Srgb disabled_text{140, 140, 140};
  std::function<void()> on_click;  // a completed click or a key activation; may be empty

  void draw();
  // The event methods return true when they consumed the event.
  bool on_button_press(int x, int y, unsigned button);
  // Ends a press. Clicks only when the release is inside and the button is still enabled.
  bool on_button_release(int x, int y, unsigned button);
  // Return or space click a focused, enabled button; `text` is not consulted.
  bool on_key(unsigned long keysym, const char* text);
};
