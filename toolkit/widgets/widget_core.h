// The fields every widget begins with, in this order. Widgets are plain classes without virtual
// functions; their event methods return true when they consumed the event.
#pragma once

#include <string>

#include "toolkit/style.h"
#include "winx11/x11_win32.h"

struct WidgetCore {
  Display* display = nullptr;
  int screen = 0;
  Window window = 0;
  GC gc = nullptr;
  SStyle_Manager* styles = nullptr;  // the window's; null acts as a manager without styles
  // Right and bottom edges are exclusive for drawing and inclusive for hit tests.
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  std::string type_name;  // the class name, such as "GtkButton"
  std::string text;
  std::string style_name;  // empty: the manager's current style
  bool visible = true;
  bool enabled = true;
  bool has_focus = false;
};

// What widgets draw on and with: the window's display and screen, the drawable, its GC and the
// window's styles.
struct WidgetSurface {
  Display* display = nullptr;
  int screen = 0;
  Window window = 0;
  GC gc = nullptr;
  SStyle_Manager* styles = nullptr;
};

// Puts a widget on `surface` with the box from (x0, y0) to (x1, y1).
inline void place_widget(WidgetCore& widget, const WidgetSurface& surface, int x0, int y0, int x1,
                         int y1) {
  widget.display = surface.display;
  widget.screen = surface.screen;
  widget.window = surface.window;
  widget.gc = surface.gc;
  widget.styles = surface.styles;
  widget.x0 = x0;
  widget.y0 = y0;
  widget.x1 = x1;
  widget.y1 = y1;
}

// The style a widget draws with: styles->resolve(style_name), and the default style when the
// widget has no manager.
inline SStyle widget_style(const WidgetCore& widget) {
  if (widget.styles == nullptr) return SStyle{};
  return widget.styles->resolve(widget.style_name);
}
