// Atoms, window properties and selections on the X server, and the events that report them.
// Other clients' windows are handed up as their server id with kWsForeignWindow set; the
// layer's times are the server's (see tick_ms), so they pass through unchanged.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "winx11/platform/x11_backend.h"

namespace platform::x11 {
namespace {

constexpr uint32_t kChangePropertyHeader = 24;  // ChangeProperty request without its data

std::unordered_map<std::string, WsAtom> g_atoms;
std::unordered_map<WsAtom, std::string> g_atom_names;

// The server's clock minus ours, as far as the events show: an event is handled after the server
// stamped it, so each gives a value at or below the true one and the largest is the best.
uint32_t g_clock_offset = 0;
bool g_clock_known = false;
// The server's time of the event being translated, if it carries one.
uint32_t g_event_time = 0;
bool g_in_timed_event = false;

uint32_t local_ms() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

xcb_window_t xid_of(WsWindow window) {
  if (window & kWsForeignWindow) return window & ~kWsForeignWindow;
  Window* w = find(window);
  return w ? w->xid : XCB_NONE;
}

WsWindow handle_of(xcb_window_t xid) {
  if (xid == XCB_NONE) return 0;
  auto it = g_by_xid.find(xid);
  return it != g_by_xid.end() ? it->second : (xid | kWsForeignWindow);
}

// Our own windows only: a window that is not ours (or is gone) gives 0.
WsWindow own(xcb_window_t xid) {
  auto it = g_by_xid.find(xid);
  return it == g_by_xid.end() ? 0 : it->second;
}

}  // namespace

void note_server_time(uint32_t server_time) {
  uint32_t offset = server_time - local_ms();
  if (!g_clock_known || static_cast<int32_t>(offset - g_clock_offset) > 0) g_clock_offset = offset;
  g_clock_known = true;
  g_event_time = server_time;
  g_in_timed_event = true;
}

void event_translated() { g_in_timed_event = false; }

// The server's clock, so that the times the layer gives its events are the ones the selection
// requests must carry (the server compares them with its own): while an event is translated,
// the server's time of that event; otherwise the clock as far as the events show it, and our
// own before the first event.
uint32_t tick_ms() {
  if (g_in_timed_event) return g_event_time;
  return local_ms() + (g_clock_known ? g_clock_offset : 0);
}

WsAtom intern(const char* name) {
  if (!g_conn || !name) return 0;
  auto it = g_atoms.find(name);
  if (it != g_atoms.end()) return it->second;
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      g_conn, xcb_intern_atom(g_conn, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  WsAtom atom = reply ? reply->atom : 0;
  std::free(reply);
  if (atom) {
    g_atoms.emplace(name, atom);
    g_atom_names.emplace(atom, name);
  }
  return atom;
}

bool atom_name(WsAtom atom, std::string& name) {
  if (!g_conn || atom == 0) return false;
  auto it = g_atom_names.find(atom);
  if (it != g_atom_names.end()) {
    name = it->second;
    return true;
  }
  xcb_get_atom_name_reply_t* reply =
      xcb_get_atom_name_reply(g_conn, xcb_get_atom_name(g_conn, atom), nullptr);
  if (!reply) return false;
  name.assign(xcb_get_atom_name_name(reply),
              static_cast<size_t>(xcb_get_atom_name_name_length(reply)));
  std::free(reply);
  g_atoms.emplace(name, atom);
  g_atom_names.emplace(atom, name);
  return true;
}

uint32_t max_request_bytes() {
  return g_conn ? uint32_t(xcb_get_setup(g_conn)->maximum_request_length) * 4 : 0;
}

bool change_property(WsWindow window, WsAtom property, WsAtom type, int format, WsPropertyMode mode,
                     const void* data, uint32_t items) {
  xcb_window_t xid = xid_of(window);
  if (!g_conn || xid == XCB_NONE || (format != 8 && format != 16 && format != 32)) return false;
  uint64_t size = uint64_t(items) * uint32_t(format / 8);
  // A request beyond the server's limit would end the connection.
  if (size + kChangePropertyHeader > uint64_t(xcb_get_maximum_request_length(g_conn)) * 4 ||
      (size && !data))
    return false;
  static constexpr uint8_t kModes[] = {XCB_PROP_MODE_REPLACE, XCB_PROP_MODE_PREPEND,
                                       XCB_PROP_MODE_APPEND};
  xcb_change_property(g_conn, kModes[static_cast<int>(mode)], xid, property, type,
                      static_cast<uint8_t>(format), items, data);
  return true;
}

WsPropertyError get_property(WsWindow window, WsAtom property, WsAtom type, uint32_t long_offset,
                             uint32_t long_length, bool remove, WsProperty& out) {
  out = WsProperty{};
  xcb_window_t xid = xid_of(window);
  if (!g_conn || xid == XCB_NONE) return kWsBadWindow;
  xcb_generic_error_t* error = nullptr;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      g_conn, xcb_get_property(g_conn, remove, xid, property, type, long_offset, long_length),
      &error);
  if (!reply) {
    int code = error ? int(error->error_code) : int(kWsBadWindow);
    std::free(error);
    return code == kWsBadValue || code == kWsBadAtom ? static_cast<WsPropertyError>(code)
                                                     : kWsBadWindow;
  }
  out.type = reply->type;
  out.format = reply->format;
  out.bytes_after = reply->bytes_after;
  out.value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                   static_cast<size_t>(xcb_get_property_value_length(reply)));
  std::free(reply);
  return kWsPropertyOk;
}

bool delete_property(WsWindow window, WsAtom property) {
  xcb_window_t xid = xid_of(window);
  if (!g_conn || xid == XCB_NONE) return false;
  xcb_delete_property(g_conn, xid, property);
  return true;
}

// Replaces whatever this client selected on that window: it selects nothing else there.
void watch_properties(WsWindow foreign, bool on) {
  if (!g_conn || !(foreign & kWsForeignWindow)) return;
  uint32_t mask = on ? XCB_EVENT_MASK_PROPERTY_CHANGE : 0;
  xcb_change_window_attributes(g_conn, xid_of(foreign), XCB_CW_EVENT_MASK, &mask);
}

void set_selection_owner(WsAtom selection, WsWindow owner, uint32_t time) {
  if (g_conn) xcb_set_selection_owner(g_conn, xid_of(owner), selection, time);
}

WsWindow selection_owner(WsAtom selection) {
  if (!g_conn) return 0;
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(g_conn, xcb_get_selection_owner(g_conn, selection), nullptr);
  WsWindow owner = reply ? handle_of(reply->owner) : 0;
  std::free(reply);
  return owner;
}

bool convert_selection(WsAtom selection, WsAtom target, WsAtom property, WsWindow requestor,
                       uint32_t time) {
  xcb_window_t xid = xid_of(requestor);
  if (!g_conn || xid == XCB_NONE) return false;
  xcb_convert_selection(g_conn, xid, selection, target, property, time);
  return true;
}

bool send_selection_notify(WsWindow requestor, WsAtom selection, WsAtom target, WsAtom property,
                           uint32_t time) {
  xcb_window_t xid = xid_of(requestor);
  if (!g_conn || xid == XCB_NONE) return false;
  xcb_selection_notify_event_t event{};
  event.response_type = XCB_SELECTION_NOTIFY;
  event.time = time;
  event.requestor = xid;
  event.selection = selection;
  event.target = target;
  event.property = property;
  char wire[32] = {};  // every event goes out as 32 bytes
  static_assert(sizeof event <= sizeof wire);
  std::memcpy(wire, &event, sizeof event);
  xcb_send_event(g_conn, 0, xid, XCB_EVENT_MASK_NO_EVENT, wire);
  return true;
}

void on_selection_request(const xcb_selection_request_event_t* e) {
  WsMessage m;
  m.kind = WsMessageKind::selection_request;
  m.window = own(e->owner);
  if (!m.window) return;
  m.requestor = handle_of(e->requestor);
  m.selection = e->selection;
  m.target = e->target;
  m.property = e->property;
  m.time = e->time;
  deliver(m);
}

void on_selection_notify(const xcb_selection_notify_event_t* e) {
  WsMessage m;
  m.kind = WsMessageKind::selection_notify;
  m.window = own(e->requestor);
  if (!m.window) return;
  m.selection = e->selection;
  m.target = e->target;
  m.property = e->property;
  m.time = e->time;
  m.sent = (e->response_type & 0x80) != 0;
  deliver(m);
}

void on_selection_clear(const xcb_selection_clear_event_t* e) {
  WsMessage m;
  m.kind = WsMessageKind::selection_clear;
  m.window = own(e->owner);
  if (!m.window) return;
  m.selection = e->selection;
  m.time = e->time;
  deliver(m);
}

void on_property_notify(const xcb_property_notify_event_t* e) {
  note_server_time(e->time);
  WsMessage m;
  m.kind = WsMessageKind::property_notify;
  m.window = handle_of(e->window);
  m.property = e->atom;
  m.deleted = e->state == XCB_PROPERTY_DELETE;
  m.time = e->time;
  deliver(m);
}

void close_properties() {
  g_atoms.clear();
  g_atom_names.clear();
  g_clock_known = false;
}

}  // namespace platform::x11
