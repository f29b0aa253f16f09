// The window procedure: one window-system message in, zero or more X events out.
#include <cstdlib>

#include "winx11/window_internal.h"

namespace winx11 {
namespace {

using platform::WsMessage;
using platform::WsMessageKind;

// Wheel delta units that make one notch; on_wheel divides by it, so a delta of 360 is three
// notches.
constexpr int kWheelNotch = 120;

// The drawable a native window belongs to: its id is kept as the window's user data. A message
// that arrives before the id is stored, or after the record is gone, finds no record.
DrawableImpl* record_of(Window id) { return id ? find_drawable(id) : nullptr; }

// Brings the pixel store to the size the window system reports, whether or not the client listens.
// The event mask decides only whether a ConfigureNotify follows, and the store is resized first so
// that a client reacting to the event already draws into the new one.
void on_size(Window id, DrawableImpl* record, const WsMessage& m) {
  // An empty size leaves the store and its picture as they were and queues nothing.
  if (!record || m.width == 0 || m.height == 0) return;
  // A repeated report stops here: 800 by 600 for a record already at 800 by 600 neither rebuilds
  // the store nor queues an event.
  if (m.width == record->width && m.height == record->height) return;
  resize_dib(*record, m.width, m.height);
  if (!(record->event_mask & StructureNotifyMask)) return;
  XEvent event{};
  event.xconfigure.type = ConfigureNotify;
  event.xconfigure.event = id;
  event.xconfigure.window = id;
  event.xconfigure.width = m.width;
  event.xconfigure.height = m.height;
  enqueue(event);
}

// The two halves are independent: the damaged area is restored from the pixel store without the
// application's help, and a client that selected ExposureMask is told as well.
void on_paint(Window id, DrawableImpl* record, const WsMessage& m) {
  if (!record) return;
  if (record->frame_depth > 0)
    record->repaint_waiting = true;  // the frame's end shows it whole, not half drawn now
  else if (record->bits)
    platform::ws().present(m.window, {record->bits, record->width, record->height}, m.rect,
                           platform::WsPresentMode::repaint);
  // Reached during a frame too, so the Expose is queued at once even though the presentation
  // waits.
  if (!(record->event_mask & ExposureMask)) return;
  XEvent event{};
  event.xexpose.type = Expose;
  event.xexpose.window = id;
  event.xexpose.x = m.rect.x;
  event.xexpose.y = m.rect.y;
  // A negative extent is reported as 0, since clients take these fields as sizes.
  event.xexpose.width = m.rect.width > 0 ? m.rect.width : 0;
  event.xexpose.height = m.rect.height > 0 ? m.rect.height : 0;
  enqueue(event);
}

// Closing never destroys the window: the application decides on the ClientMessage.
void on_close(Window id, DrawableImpl* record) {
  // The atom kept by XSetWMProtocols goes out as the close request. Without a record, or when none
  // was set, WM_DELETE_WINDOW stands in.
  Atom protocol = record && record->wm_protocol ? record->wm_protocol
                                                : XInternAtom(g_display, "WM_DELETE_WINDOW", False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(g_display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<std::int32_t>(protocol);
  // The data words are signed 32-bit, so a tick of 0x80000000 reads as negative until it is cast
  // back to Time.
  event.xclient.data.l[1] = static_cast<std::int32_t>(platform::ws().tick_ms());
  enqueue(event);
}

// Quitting concerns no particular window, so the close request goes out with window 0 and, having
// no record to ask for a protocol, with WM_DELETE_WINDOW.
void on_quit() {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.message_type = XInternAtom(g_display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] =
      static_cast<std::int32_t>(XInternAtom(g_display, "WM_DELETE_WINDOW", False));
  enqueue(event);
}

// Fields shared by the pointer events; XButtonEvent and XMotionEvent agree up to `state`.
XEvent pointer_event(int type, Window id) {
  // Position and button stay 0 until the caller sets them: at_client_point does so for motion and
  // buttons, on_wheel for its own clicks.
  XEvent event{};
  event.xbutton.type = type;
  event.xbutton.window = id;
  // The same root id that XGetWindowAttributes and XGetGeometry report.
  event.xbutton.root = 1;
  event.xbutton.time = platform::ws().tick_ms();
  event.xbutton.state = state_mask();
  event.xbutton.same_screen = True;
  return event;
}

// Writes through xbutton for motion events as well, which works because both structures have the
// same layout up to `state`.
void at_client_point(XEvent& event, const WsMessage& m) {
  event.xbutton.x = m.x;
  event.xbutton.y = m.y;
  // The root coordinates start as client coordinates because client_to_screen converts the pair in
  // place.
  event.xbutton.x_root = m.x;
  event.xbutton.y_root = m.y;
  platform::ws().client_to_screen(m.window, event.xbutton.x_root, event.xbutton.y_root);
}

void on_motion(Window id, const WsMessage& m) {
  XEvent event = pointer_event(MotionNotify, id);
  at_client_point(event, m);
  event.xmotion.is_hint = 0;
  enqueue(event);
}

void on_button(Window id, const WsMessage& m, bool press) {
  const platform::WindowSystem& ws = platform::ws();
  // The capture keeps a drag's motion and release coming to this window when the pointer leaves
  // it. It ends only with the last button: after left down, right down, left up, `held` is still
  // nonzero and the capture stays until the right button is up.
  if (press)
    ws.set_capture(m.window);
  else if (m.held == 0)
    ws.release_capture();
  XEvent event = pointer_event(press ? ButtonPress : ButtonRelease, id);
  at_client_point(event, m);
  event.xbutton.button = static_cast<unsigned>(m.button);
  enqueue(event);
}

// A fast wheel reports several notches in one delta; anything under two notches counts as one.
void on_wheel(Window id, const WsMessage& m) {
  // Wheel messages carry screen coordinates, unlike the other pointer messages, so they are
  // converted the opposite way, in local copies because the message is const.
  int x = m.x, y = m.y;
  platform::ws().screen_to_client(m.window, x, y);
  int magnitude = std::abs(m.wheel_delta);
  // Deltas of 30 and 239 both give 1, 240 gives 2 and -360 gives 3; division drops any remainder.
  int notches = magnitude > 2 * kWheelNotch - 1 ? magnitude / kWheelNotch : 1;
  // The magnitude has lost the sign, so the direction is read from the delta itself.
  unsigned button = m.wheel_delta > 0 ? Button4 : Button5;
  for (int i = 0; i < notches; ++i) {
    // X has no wheel event: a notch is a press and a release of button 4 or 5, so three notches
    // queue six events.
    for (int type : {ButtonPress, ButtonRelease}) {
      XEvent event = pointer_event(type, id);
      event.xbutton.x = x;
      event.xbutton.y = y;
      event.xbutton.button = button;
      enqueue(event);
    }
  }
}

// Hands a request for a selection to its owner. Window and atoms are translated into the layer's
// ids, so the application can pass them straight back to XChangeProperty and XSendEvent when it
// answers.
void on_selection_request(Window id, const WsMessage& m) {
  XEvent event{};
  XSelectionRequestEvent& request = event.xselectionrequest;
  request.type = SelectionRequest;
  request.owner = id;
  request.requestor = layer_window(m.requestor);
  request.selection = layer_atom(m.selection);
  request.target = layer_atom(m.target);
  request.property = layer_atom(m.property);
  // The time is the request's own, not the current tick, so that the answer can repeat it.
  request.time = m.time;
  enqueue(event);
}

void on_selection_notify(Window id, const WsMessage& m) {
  XEvent event{};
  XSelectionEvent& answer = event.xselection;
  answer.type = SelectionNotify;
  answer.requestor = id;
  answer.selection = layer_atom(m.selection);
  answer.target = layer_atom(m.target);
  answer.property = layer_atom(m.property);
  answer.time = m.time;
  // Unlike the other handlers here, this one passes on whether a client sent the message, which
  // ends up in send_event.
  enqueue(event, m.sent);
}

void on_selection_clear(Window id, const WsMessage& m) {
  XEvent event{};
  event.xselectionclear.type = SelectionClear;
  event.xselectionclear.window = id;
  event.xselectionclear.selection = layer_atom(m.selection);
  event.xselectionclear.time = m.time;
  enqueue(event);
}

// The window system reports every change on the layer's windows; other clients' windows report
// only once watched, which XSelectInput did.
void on_property(Window id, DrawableImpl* record, const WsMessage& m) {
  // Another client's window has no record to hold a mask, so its id bit alone lets the event
  // through; the layer's own windows need PropertyChangeMask.
  bool watched = (id & kOvForeignWindow) || (record && (record->event_mask & PropertyChangeMask));
  if (!watched) return;
  XEvent event{};
  event.xproperty.type = PropertyNotify;
  event.xproperty.window = id;
  event.xproperty.atom = layer_atom(m.property);
  event.xproperty.time = m.time;
  event.xproperty.state = m.deleted ? PropertyDelete : PropertyNewValue;
  enqueue(event);
}

}  // namespace

// Looks up the id and record once for all handlers. The record may be null: size and paint
// messages are then dropped and a close falls back to the default protocol, while input and
// selection handlers need only the id. It takes no lock itself, yet its handlers call enqueue, so
// the caller must hold g_mu.
void wnd_proc(const WsMessage& m) {
  Window id = layer_window(m.window);
  DrawableImpl* record = record_of(id);
  switch (m.kind) {
    case WsMessageKind::size: on_size(id, record, m); break;
    case WsMessageKind::paint: on_paint(id, record, m); break;
    case WsMessageKind::close: on_close(id, record); break;
    // The result can be ignored: false only means that the key is not in the table and no event
    // was queued.
    case WsMessageKind::key_down:
    case WsMessageKind::key_up: translate_key(id, m); break;
    case WsMessageKind::motion: on_motion(id, m); break;
    case WsMessageKind::button_down: on_button(id, m, true); break;
    case WsMessageKind::button_up: on_button(id, m, false); break;
    case WsMessageKind::button_double: break;  // the second press of a double click: no event
    case WsMessageKind::wheel: on_wheel(id, m); break;
    case WsMessageKind::quit: on_quit(); break;
    case WsMessageKind::selection_request: on_selection_request(id, m); break;
    case WsMessageKind::selection_notify: on_selection_notify(id, m); break;
    case WsMessageKind::selection_clear: on_selection_clear(id, m); break;
    case WsMessageKind::property_notify: on_property(id, record, m); break;
  }
}

}  // namespace winx11
