#include "app/gui/gui_events.h"

#include <array>

#include "app/gui/gui_state.h"
#include "toolkit/cache.h"

namespace {

std::array<GtkButton*, 5> buttons() {
  return {g_scan_button, g_plan_button, g_delete_button, g_selftest_button, g_mock_button};
}

std::array<GtkEntry*, 3> entries() { return {g_dir_entry, g_min_entry, g_keep_entry}; }

// One focus owner: the widget that accepted a press keeps the focus ring and the keys; every
// other widget loses them.
void give_focus_to(const WidgetCore* owner) {
  WidgetCore* all[] = {g_dir_entry,   g_min_entry,   g_keep_entry,    g_json_check,
                       g_scan_button, g_plan_button, g_delete_button, g_selftest_button,
                       g_mock_button, g_view};
  for (WidgetCore* widget : all)
    if (widget != owner) widget->has_focus = false;
}

EventOutcome on_key_press(const XEvent& event) {
  XKeyEvent key = event.xkey;
  char text[32] = {};
  KeySym keysym = 0;
  int length = XLookupString(&key, text, sizeof text - 1, &keysym, nullptr);
  text[length < 0 ? 0 : length] = '\0';
  if (g_focused_entry->on_key(keysym, text)) return EventOutcome::redraw;
  for (GtkButton* button : buttons())
    if (button->on_key(keysym, text)) return EventOutcome::redraw;
  if (g_json_check->on_key(keysym, text)) return EventOutcome::redraw;
  if (g_view->on_key(keysym, text)) return EventOutcome::redraw;
  return EventOutcome::ignored;
}

// Offers the press in the window's order; returns the widget that took it, or null.
WidgetCore* offer_press(int x, int y, unsigned button) {
  for (GtkButton* candidate : buttons())
    if (candidate->on_button_press(x, y, button)) return candidate;
  if (g_json_check->on_button_press(x, y, button)) return g_json_check;
  if (g_view->on_button_press(x, y, button)) return g_view;
  for (GtkEntry* entry : entries()) {
    if (entry->on_button_press(x, y, button)) {
      g_focused_entry = entry;
      return entry;
    }
  }
  return nullptr;
}

EventOutcome on_button_press(const XEvent& event) {
  const XButtonEvent& press = event.xbutton;
  WidgetCore* taker = offer_press(press.x, press.y, press.button);
  if (taker == nullptr) return EventOutcome::ignored;
  give_focus_to(taker);
  return EventOutcome::redraw;
}

EventOutcome on_button_release(const XEvent& event) {
  const XButtonEvent& release = event.xbutton;
  for (GtkButton* button : buttons())
    if (button->on_button_release(release.x, release.y, release.button))
      return EventOutcome::redraw;
  if (g_json_check->on_button_release(release.x, release.y, release.button)) {
    // Another button's release while the box is held changes nothing on screen.
    return release.button == 1 ? EventOutcome::redraw : EventOutcome::ignored;
  }
  if (release.button != 1) return EventOutcome::ignored;
  for (GtkEntry* entry : entries()) {
    if (entry->dragging) {
      entry->dragging = false;
      break;
    }
  }
  return EventOutcome::redraw;
}

EventOutcome on_motion(const XEvent& event) {
  for (GtkEntry* entry : entries())
    if (entry->dragging && entry->on_motion(event.xmotion.x, event.xmotion.y))
      return EventOutcome::redraw;
  return EventOutcome::ignored;
}

EventOutcome on_expose(const XEvent& event) {
  const XExposeEvent& expose = event.xexpose;
  if (xf::retained_present(g_display, g_window, expose.x, expose.y, expose.width, expose.height))
    return EventOutcome::ignored;
  return EventOutcome::redraw;
}

}  // namespace

EventOutcome route_event(const XEvent& event, Atom wm_delete_window) {
  switch (event.type) {
    case KeyPress: return on_key_press(event);
    case ButtonPress: return on_button_press(event);
    case ButtonRelease: return on_button_release(event);
    case MotionNotify: return on_motion(event);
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
  for (GtkEntry* entry : entries()) entry->dragging = false;
}
