#include "app/gui/gui_events.h"

#include <string>
#include <vector>

#include "app/gui/gui_actions.h"
#include "app/gui/gui_state.h"
#include "app/gui/window_focus.h"
#include "app/gui/window_table.h"
#include "app/gui/window_widgets.h"
#include "toolkit/cache.h"
#include "toolkit/widgets/text_selections.h"

namespace {

// What each kind of widget does with an event; labels take none. True when it took the event.
// The text widgets also take the modifiers: Shift extends a selection, Ctrl copies and pastes.
bool press(GtkLabel&, const XButtonEvent&) { return false; }
bool press(GtkButton& button, const XButtonEvent& e) {
  return button.on_button_press(e.x, e.y, e.button);
}
bool press(GtkCheckButton& check, const XButtonEvent& e) {
  return check.on_button_press(e.x, e.y, e.button);
}
template <typename TextWidget>
bool press(TextWidget& widget, const XButtonEvent& e) {
  return widget.on_button_press(e.x, e.y, static_cast<int>(e.button), e.state);
}

bool release(GtkLabel&, const XButtonEvent&) { return false; }
template <typename Widget>
bool release(Widget& widget, const XButtonEvent& e) {
  return widget.on_button_release(e.x, e.y, e.button);
}

// Only a drag in progress in a text widget follows the pointer.
bool motion(GtkEntry& entry, int x, int y) { return entry.dragging && entry.on_motion(x, y); }
bool motion(GtkTextView& view, int x, int y) { return view.dragging && view.on_motion(x, y); }
template <typename Widget>
bool motion(Widget&, int, int) {
  return false;
}

bool key(GtkLabel&, KeySym, const std::string&, unsigned) { return false; }
bool key(GtkButton& button, KeySym keysym, const std::string& text, unsigned) {
  return button.on_key(keysym, text.c_str());
}
bool key(GtkCheckButton& check, KeySym keysym, const std::string& text, unsigned) {
  return check.on_key(keysym, text.c_str());
}
template <typename TextWidget>
bool key(TextWidget& widget, KeySym keysym, const std::string& text, unsigned state) {
  return widget.on_key(keysym, text.c_str(), state);
}

bool is_tab(KeySym keysym, unsigned state) {
  if (state & (ControlMask | Mod1Mask)) return false;
  return keysym == XK_Tab || keysym == XK_ISO_Left_Tab;
}

// The key's text as whole UTF-8 characters, however long (a compose sequence or a pasted burst
// may be longer than a first guess).
std::string typed_text(XKeyEvent& key_event, KeySym& keysym) {
  std::vector<char> buffer(64);
  Status status = XLookupNone;
  int length = Xutf8LookupString(nullptr, &key_event, buffer.data(),
                                 static_cast<int>(buffer.size()), &keysym, &status);
  if (status == XBufferOverflow) {
    buffer.resize(static_cast<std::size_t>(length));
    length = Xutf8LookupString(nullptr, &key_event, buffer.data(), static_cast<int>(buffer.size()),
                               &keysym, &status);
  }
  if (status != XLookupChars && status != XLookupBoth) return "";
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

EventOutcome on_key_press(const XEvent& event) {
  XKeyEvent key_event = event.xkey;
  KeySym keysym = 0;
  const std::string text = typed_text(key_event, keysym);
  // Escape takes back the first press of "Delete copies".
  if (keysym == XK_Escape && drop_pending_delete()) return EventOutcome::redraw;
  // Tab and Shift+Tab move the focus whichever widget has it.
  if (is_tab(keysym, key_event.state)) {
    const bool back = keysym == XK_ISO_Left_Tab || (key_event.state & ShiftMask);
    focus_step(back ? -1 : 1);
    return EventOutcome::redraw;
  }
  for (const WidgetRow& row : kWindowWidgets) {
    if (widget_of(row) != focused_widget()) continue;
    const bool taken =
        visit_widget(row, [&](auto& widget) { return key(widget, keysym, text, key_event.state); });
    return taken ? EventOutcome::redraw : EventOutcome::ignored;
  }
  return EventOutcome::ignored;
}

bool is_wheel(unsigned button) { return button == 4 || button == 5; }

// The wheel scrolls the report under the pointer and moves no focus. Any other press goes to
// the widget it lands on, which takes the focus; a press that none takes leaves it where it is.
EventOutcome on_button_press(const XEvent& event) {
  const XButtonEvent& e = event.xbutton;
  if (is_wheel(e.button)) return press(*g_view, e) ? EventOutcome::redraw : EventOutcome::ignored;
  for (const WidgetRow& row : kWindowWidgets) {
    if (visit_widget(row, [&](auto& widget) { return press(widget, e); })) {
      focus_widget(widget_of(row));
      return EventOutcome::redraw;
    }
  }
  return EventOutcome::ignored;
}

// The widget that holds the press (a button, the check box, a drag in a text widget) ends it.
EventOutcome on_button_release(const XEvent& event) {
  const XButtonEvent& e = event.xbutton;
  for (const WidgetRow& row : kWindowWidgets) {
    // Another button let go while the check box is held changes nothing on screen.
    if (visit_widget(row, [&](auto& widget) { return release(widget, e); }))
      return e.button == 1 ? EventOutcome::redraw : EventOutcome::ignored;
  }
  return EventOutcome::ignored;
}

EventOutcome on_motion(const XEvent& event) {
  const int x = event.xmotion.x, y = event.xmotion.y;
  for (const WidgetRow& row : kWindowWidgets)
    if (visit_widget(row, [&](auto& widget) { return motion(widget, x, y); }))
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

EventOutcome routed(const XEvent& event, Atom wm_delete_window) {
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

}  // namespace

// The selections see every event first: they serve other clients, bring pasted text and note
// the time of each input event, which the next ownership or request carries.
EventOutcome route_event(const XEvent& event, Atom wm_delete_window) {
  switch (xf::text_selection_event(g_display, event)) {
    case xf::SelectionOutcome::done: return EventOutcome::ignored;
    case xf::SelectionOutcome::redraw: return EventOutcome::redraw;
    case xf::SelectionOutcome::route: return routed(event, wm_delete_window);
  }
  return EventOutcome::ignored;
}

// A drag cut short by an action ends as a release would end it: what it selected is PRIMARY.
void discard_stale_input() {
  const long stale = KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  XEvent dropped;
  while (XCheckMaskEvent(g_display, stale, &dropped)) {
  }
  for (GtkEntry* entry : widgets_of_kind<GtkEntry>()) entry->on_button_release(0, 0, 1);
  g_view->on_button_release(0, 0, 1);
}
