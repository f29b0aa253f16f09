// GtkCheckButton: a 15 x 15 box with a check mark or a dash and a label beside it, toggled by a
// click of mouse button 1 or by Return or space while it has the focus. The label is drawn
// whole, never cut to the rectangle.
#pragma once

#include <functional>

#include "themes/themes.h"
#include "toolkit/srgb.h"
#include "toolkit/widgets/widget_core.h"
#include "toolkit/widgets/widget_draw.h"

struct GtkCheckButton : WidgetCore {
  GtkCheckButton() { type_name = "GtkCheckButton"; }

  bool pressed = false;       // button 1 went down on it and has not been released
  bool active = true;         // checked
  bool inconsistent = false;  // a dash instead of the mark; cleared by every toggle
  int indicator_pos = 0;      // 1: box at the right edge, label at the left; else box at the left
  Srgb disabled_text{140, 140, 140};
  Srgb box_color = theme_colour_or(&OvTheme::panel, Srgb{255, 255, 255});
  std::function<void()> on_click;        // after every toggle
  std::function<void(bool)> on_toggled;  // the new `active`, before on_click

  void draw();
  // The event methods return true when they consumed the event.
  bool on_button_press(int x, int y, unsigned button);
  // A release of another button while pressed is consumed and changes nothing; a release of
  // button 1 toggles when it is inside and the check button is still enabled.
  bool on_button_release(int x, int y, unsigned button);
  // Return or space toggle a focused, enabled check button; `text` is not consulted.
  bool on_key(unsigned long keysym, const char* text);
  // Sets `active` without a click: on_toggled only, and only when the value changes.
  void set_active(bool v);
};
