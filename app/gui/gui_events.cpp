#include "app/gui/gui_events.h"

#include "app/gui/gui_state.h"
#include "app/gui/window_focus.h"
#include "app/gui/window_table.h"
#include "app/gui/window_widgets.h"
#include "toolkit/cache.h"

namespace {

// What each kind of widget does with an event; labels take none. True when it took the event.
bool press(GtkLabel&, const XButtonEvent&) { return false; }
template <typename Widget>
bool press(Widget& widget, const XButtonEvent& e) {
  return widget.on_button_press(e.x, e.y, e.button);
}

bool release(GtkButton& button, const XButtonEvent& e) {
  return button.on_button_release(e.x, e.y, e.button);
}
bool release(GtkCheckButton& check, const XButtonEvent& e) {
  return check.on_button_release(e.x, e.y, e.button);
}
template <typename Widget>
bool release(Widget&, const XButtonEvent&) {
  return false;
}

bool key(GtkLabel&, KeySym, const char*) { return false; }
template <typename Widget>
bool key(Widget& widget, KeySym keysym, const char* text) {
  return widget.on_key(keysym, text);
}

bool is_tab(KeySym keysym, unsigned state) {
  if (state & (ControlMask | Mod1Mask)) return false;
  return keysym == XK_Tab || keysym == XK_ISO_Left_Tab;
}

EventOutcome on_key_press(const XEvent& event) {
  XKeyEvent key_event = event.xkey;
  char text[32] = {};
  KeySym keysym = 0;
  int length = XLookupString(&key_event, text, sizeof text - 1, &keysym, nullptr);
  text[length < 0 ? 0 : length] = '\0';
  // Tab and Shift+Tab move the focus whichever widget has it.
  if (is_tab(keysym, key_event.state)) {
    const bool back = keysym == XK_ISO_Left_Tab || (key_event.state & ShiftMask);
    focus_step(back ? -1 : 1);
    return EventOutcome::redraw;
  }
  for (const WidgetRow& row : kWindowWidgets) {
    if (widget_of(row) != focused_widget()) continue;
    const bool taken = visit_widget(row, [&](auto& widget) { return key(widget, keysym, text); });
    return taken ? EventOutcome::redraw : EventOutcome::ignored;
  }
  return EventOutcome::ignored;
}

// The widget that takes a press gets the focus; a press that none takes leaves it where it is.
EventOutcome on_button_press(const XEvent& event) {
  const XButtonEvent& e = event.xbutton;
  for (const WidgetRow& row : kWindowWidgets) {
    if (visit_widget(row, [&](auto& widget) { return press(widget, e); })) {
      focus_widget(widget_of(row));
      return EventOutcome::redraw;
    }
  }
  return EventOutcome::ignored;
}

EventOutcome on_button_release(const XEvent& event) {
  const XButtonEvent& e = event.xbutton;
  for (const WidgetRow& row : kWindowWidgets) {
    // Another button let go while the check box is held changes nothing on screen.
    if (visit_widget(row, [&](auto& widget) { return release(widget, e); }))
      return e.button == 1 ? EventOutcome::redraw : EventOutcome::ignored;
  }
  if (e.button != 1) return EventOutcome::ignored;
  for (GtkEntry* entry : widgets_of_kind<GtkEntry>()) {
    if (entry->dragging) {
      entry->dragging = false;
      break;
    }
  }
  return EventOutcome::redraw;
}

EventOutcome on_motion(const XEvent& event) {
  for (GtkEntry* entry : widgets_of_kind<GtkEntry>())
    if (entry->dragging && entry->on_motion(event.xmotion.x, event.xmotion.y))
      return EventOutcome::redraw;
  return EventOutcome::ignored;
}

// The widgets follow the window's size; true when it changed.
bool follow_size(WindowSize size) {
  if (size == placed_size()) return false;
  place_widgets(size);
  return true;
}

EventOutcome on_configure(const XEvent& event) {
  const bool moved = follow_size({event.xconfigure.width, event.xconfigure.height});
  return moved ? EventOutcome::redraw : EventOutcome::ignored;
}

// A resize exposes the new area before its ConfigureNotify is read: the widgets take the new size
// first, so that the window is drawn once, at that size.
EventOutcome on_expose(const XEvent& event) {
  const XExposeEvent& expose = event.xexpose;
  if (xf::retained_present(g_display, g_window, expose.x, expose.y, expose.width, expose.height))
    return EventOutcome::ignored;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(g_display, g_window, &attributes))
    follow_size({attributes.width, attributes.height});
  return EventOutcome::redraw;
}

}  // namespace

EventOutcome route_event(const XEvent& event, Atom wm_delete_window) {
  switch (event.type) {
    case KeyPress: return on_key_press(event);
    case ButtonPress: return on_button_press(event);
    case ButtonRelease: return on_button_release(event);
    case MotionNotify: return on_motion(event);
    case ConfigureNotify: return on_configure(event);
    case Expose: return on_expose(event);
    case ClientMessage:
      if (static_cast<Atom>(event.xclient.data.l[0]) == wm_delete_window)
        return EventOutcome::close;
      return EventOutcome::ignored;
    default: return EventOutcome::ignored;
  }
}

void discard_stale_input() {
  const long stale = KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  XEvent dropped;
  while (XCheckMaskEvent(g_display, stale, &dropped)) {
  }
  for (GtkEntry* entry : widgets_of_kind<GtkEntry>()) entry->dragging = false;
}
