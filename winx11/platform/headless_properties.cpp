// Window properties and selections between the headless windows, with the X protocol's rules,
// so that in-process tests can copy and paste as two clients of a server would. There are no
// other clients: handles with kWsForeignWindow name no window here.
#include <cstring>
#include <map>
#include <vector>

#include "winx11/platform/headless_internal.h"

namespace platform::headless {
namespace {

// As a server without extensions: 65535 words a request, and 4 MiB words with big requests.
constexpr uint32_t kRequestBytes = 65535u * 4;
// This comes to 16777188 bytes, well above the 262140 that max_request_bytes() reports, so a
// single change larger than the reported request size is still accepted.
constexpr uint32_t kLargestChange = 4194303u * 4 - 24;

// The data is held as raw bytes whatever the format; a format 32 item takes four of them, so three
// such items make 12 bytes.
struct Property {
  WsAtom type = 0;
  int format = 8;
  std::string bytes;
};

// A released selection keeps its record with owner 0, so the time of the release still counts
// against later claims.
struct Selection {
  WsWindow owner = 0;
  uint32_t changed = 0;  // when it last changed hands; times before it are refused
};

// The two atom tables are inverses and only grow. forget_properties() leaves them alone, so atom
// numbers stay valid after the windows are closed.
std::map<std::string, WsAtom> g_atoms;
std::vector<std::string> g_atom_names;  // atom a is element a - 1
std::map<WsWindow, std::map<WsAtom, Property>> g_properties;
std::map<WsAtom, Selection> g_selections;

bool known(WsAtom atom) { return atom != 0 && atom <= g_atom_names.size(); }

// For a = 0xFFFFFFF0 and b = 0x10 the difference is -32 as a signed value, so a counts as earlier
// although it is the larger number.
bool before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }  // with wrap-around

// Needs g_lock held, because now() and post() do.
void notify_property(WsWindow window, WsAtom property, bool deleted) {
  WsMessage m;
  m.kind = WsMessageKind::property_notify;
  m.window = window;
  m.property = property;
  m.deleted = deleted;
  m.time = now();
  post(m);
}

void notify_selection(WsWindow requestor, WsAtom selection, WsAtom target, WsAtom property,
                      uint32_t time, bool sent) {
  WsMessage m;
  m.kind = WsMessageKind::selection_notify;
  m.window = requestor;
  m.selection = selection;
  m.target = target;
  m.property = property;
  m.time = time;
  m.sent = sent;
  post(m);
}

}  // namespace

void forget_window(WsWindow window) {
  g_properties.erase(window);
  for (auto& [atom, selection] : g_selections)
    if (selection.owner == window) selection.owner = 0;  // no SelectionClear: the window is gone
}

void forget_properties() {
  g_properties.clear();
  g_selections.clear();
}

WsAtom intern(const char* name) {
  if (!name) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  // Numbering starts at 1, which leaves 0 to mean no atom. A name already present keeps its
  // number, and the value offered here is dropped.
  auto [it, added] = g_atoms.emplace(name, static_cast<WsAtom>(g_atom_names.size() + 1));
  if (added) g_atom_names.push_back(name);
  return it->second;
}

bool atom_name(WsAtom atom, std::string& name) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!known(atom)) return false;
  name = g_atom_names[atom - 1];
  return true;
}

uint32_t max_request_bytes() { return kRequestBytes; }

bool change_property(WsWindow window, WsAtom property, WsAtom type, int format, WsPropertyMode mode,
                     const void* data, uint32_t items) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!has_window(window) || !known(property) || !known(type)) return false;
  if (format != 8 && format != 16 && format != 32) return false;
  // Computed in 64 bits: 0x40000000 items of format 32 would wrap to 0 in 32 bits and pass the
  // size check.
  uint64_t size = uint64_t(items) * uint32_t(format / 8);
  if (size > kLargestChange || (size > 0 && !data)) return false;
  auto& properties = g_properties[window];
  auto it = properties.find(property);
  const char* bytes = static_cast<const char*>(data);
  // A property that doesn't exist yet is created in any mode. Only replace may change the type and
  // format of an existing one.
  if (mode == WsPropertyMode::replace || it == properties.end()) {
    properties[property] = Property{type, format, std::string(bytes, bytes + size)};
  } else {
    Property& p = it->second;
    if (p.type != type || p.format != format) return false;
    if (mode == WsPropertyMode::append)
      p.bytes.append(bytes, size);
    else
      p.bytes.insert(0, bytes, size);
  }
  // Sent even when no items were added, so appending nothing still produces a message.
  notify_property(window, property, false);
  return true;
}

// Offset and length count four-byte units whatever the format. With 10 bytes stored, offset 1 and
// length 1 return bytes 4 to 7 and leave bytes_after at 2. Type 0 accepts any type.
WsPropertyError get_property(WsWindow window, WsAtom property, WsAtom type, uint32_t long_offset,
                             uint32_t long_length, bool remove, WsProperty& out) {
  std::lock_guard<std::mutex> hold(g_lock);
  out = WsProperty{};
  if (!has_window(window)) return kWsBadWindow;
  if (!known(property) || (type != 0 && !known(type))) return kWsBadAtom;
  auto& properties = g_properties[window];
  auto it = properties.find(property);
  // A missing property is not an error; the caller sees out as it was reset above.
  if (it == properties.end()) return kWsPropertyOk;
  const Property& p = it->second;
  out.type = p.type;
  out.format = p.format;
  uint64_t total = p.bytes.size();
  if (type != 0 && type != p.type) {  // the caller learns what there is, and nothing is deleted
    out.bytes_after = static_cast<uint32_t>(total);
    return kWsPropertyOk;
  }
  uint64_t start = uint64_t(long_offset) * 4;
  // An offset exactly at the end is allowed and yields an empty value.
  if (start > total) return kWsBadValue;
  uint64_t length = std::min<uint64_t>(total - start, uint64_t(long_length) * 4);
  out.value = p.bytes.substr(start, length);
  out.bytes_after = static_cast<uint32_t>(total - start - length);
  // Removal waits for the read that reaches the end, so a reader taking pieces can pass remove
  // each time. The erase invalidates p, which must not be used after it.
  if (remove && out.bytes_after == 0) {
    properties.erase(it);
    notify_property(window, property, true);
  }
  return kWsPropertyOk;
}

bool delete_property(WsWindow window, WsAtom property) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!has_window(window) || !known(property)) return false;
  // Deleting an absent property succeeds but sends no message.
  if (g_properties[window].erase(property)) notify_property(window, property, true);
  return true;
}

void watch_properties(WsWindow, bool) {}  // there are no other clients' windows to watch

// Owner 0 gives the selection up. A refused claim is not reported, so a caller has to check
// selection_owner() afterwards.
void set_selection_owner(WsAtom selection, WsWindow owner, uint32_t time) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!known(selection) || (owner != 0 && !has_window(owner))) return;
  uint32_t at = time ? time : now();
  Selection& s = g_selections[selection];
  if (before(at, s.changed) || before(now(), at)) return;  // stale, or from the future
  WsWindow previous = s.owner;
  s = Selection{owner, at};
  // Claiming again as the same owner only renews the time; nobody lost the selection, so no clear
  // message is due.
  if (previous == 0 || previous == owner) return;
  WsMessage clear;
  clear.kind = WsMessageKind::selection_clear;
  clear.window = previous;
  clear.selection = selection;
  clear.time = at;
  post(clear);
}

WsWindow selection_owner(WsAtom selection) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_selections.find(selection);
  return it == g_selections.end() ? 0 : it->second.owner;
}

// True means only that the request was accepted. The requestor gets its answer as a
// selection_notify message, which the owner sends through send_selection_notify() after handling
// the request.
bool convert_selection(WsAtom selection, WsAtom target, WsAtom property, WsWindow requestor,
                       uint32_t time) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!has_window(requestor) || !known(selection) || !known(target) ||
      (property && !known(property)))
    return false;
  auto it = g_selections.find(selection);
  if (it == g_selections.end() || it->second.owner == 0) {
    // Without an owner nobody else could answer, so the refusal is queued here, with property 0 in
    // place of the one asked for.
    notify_selection(requestor, selection, target, 0, time, false);
    return true;
  }
  WsMessage request;
  request.kind = WsMessageKind::selection_request;
  request.window = it->second.owner;
  request.requestor = requestor;
  request.selection = selection;
  request.target = target;
  request.property = property;
  request.time = time;
  post(request);
  return true;
}

bool send_selection_notify(WsWindow requestor, WsAtom selection, WsAtom target, WsAtom property,
                           uint32_t time) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!has_window(requestor)) return false;
  // The sent flag marks an answer from an owner, unlike the refusal that convert_selection()
  // queues itself.
  notify_selection(requestor, selection, target, property, time, true);
  return true;
}

}  // namespace platform::headless
