// Selection ownership and conversion requests, answered through the window system so that
// other clients take part; and the events a client sends, among them a thread's message to the
// layer's own window.
#include <mutex>

#include "winx11/window_internal.h"

using namespace winx11;

int XSetSelectionOwner(Display*, Atom selection, Window owner, Time time) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  platform::WsAtom name = platform_atom(selection);
  platform::WsWindow native = owner == None ? 0 : platform_window(owner);
  if (!name || (owner != None && !native)) return 0;
  platform::ws().set_selection_owner(name, native, time);
  return 1;
}

Window XGetSelectionOwner(Display*, Atom selection) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  platform::WsAtom name = platform_atom(selection);
  return name ? layer_window(platform::ws().selection_owner(name)) : None;
}

int XConvertSelection(Display*, Atom selection, Atom target, Atom property, Window requestor,
                      Time time) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  platform::WsWindow native = platform_window(requestor);
  platform::WsAtom name = platform_atom(selection), as = platform_atom(target),
                   into = platform_atom(property);
  if (!native || !name || !as || (property != None && !into)) return 0;
  return platform::ws().convert_selection(name, as, into, native, time) ? 1 : 0;
}

Status XSendEvent(Display*, Window w, Bool, long, XEvent* event) {
  if (!event) return 0;
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  if (event->type == ClientMessage) {
    // A message to one of the layer's own windows stays in the process: it is queued as sent,
    // and the event wait of the window's thread ends for it.
    DrawableImpl* record = find_drawable(w);
    if (!g_display || !record || !record->is_window) return 0;
    XEvent message = *event;
    message.xclient.window = w;
    enqueue(message, true);
    platform::ws().wake();
    return 1;
  }
  if (event->type != SelectionNotify) return 0;
  const XSelectionEvent& answer = event->xselection;
  platform::WsWindow native = platform_window(w);
  platform::WsAtom name = platform_atom(answer.selection), as = platform_atom(answer.target);
  platform::WsAtom into = platform_atom(answer.property);
  if (!native || !name || !as || (answer.property != None && !into)) return 0;
  return platform::ws().send_selection_notify(native, name, as, into, answer.time) ? 1 : 0;
}
