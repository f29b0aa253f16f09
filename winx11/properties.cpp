// Window properties: the layer's ids and atoms are turned into the window system's, which keeps
// the properties where other clients see them.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "winx11/window_internal.h"

using namespace winx11;

namespace {

// Items of type ATOM are atoms, which the layer and the window system number differently.
Atom atom_type() {
  // Interned once, on the first call; later calls reuse the number. Both callers already hold
  // g_mu.
  static const Atom atom = XInternAtom(nullptr, "ATOM", False);
  return atom;
}

}  // namespace

int XChangeProperty(Display*, Window w, Atom property, Atom type, int format, int mode,
                    const unsigned char* data, int nelements) {
  // The mutex is recursive because the selection code calls in here while already holding it.
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  // The range check makes the enum cast below valid, and a negative count would turn into a huge
  // unsigned one.
  if (mode < PropModeReplace || mode > PropModeAppend || nelements < 0) return 0;
  platform::WsWindow native = platform_window(w);
  platform::WsAtom name = platform_atom(property), kind = platform_atom(type);
  if (!native || !name || !kind) return 0;
  auto how = static_cast<platform::WsPropertyMode>(mode);
  auto count = static_cast<std::uint32_t>(nelements);
  std::vector<platform::WsAtom> atoms;
  if (format == 32 && type == atom_type() &&
      data) {  // the window system knows its own numbers only
    for (std::uint32_t i = 0; i < count; ++i) {
      Atom item;
      std::memcpy(&item, data + std::size_t(i) * sizeof item, sizeof item);
      // An atom without a name becomes 0 but keeps its place, so count still matches the list.
      atoms.push_back(platform_atom(item));
    }
    // atoms is declared outside this block because data points into it until change_property
    // returns.
    data = reinterpret_cast<const unsigned char*>(atoms.data());
  }
  return platform::ws().change_property(native, name, kind, format, how, data, count) ? 1 : 0;
}

int XGetWindowProperty(Display*, Window w, Atom property, long long_offset, long long_length,
                       Bool delete_property, Atom req_type, Atom* actual_type_return,
                       int* actual_format_return, unsigned long* nitems_return,
                       unsigned long* bytes_after_return, unsigned char** prop_return) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  Atom unused_type;
  int unused_format;
  unsigned long unused_count;
  unsigned char* unused_data;
  // Each result the caller left out is bound to a local, so the code below writes without null
  // tests. items and after can share unused_count, so after must be assigned before items, which
  // the atom loop counts by.
  Atom& type = actual_type_return ? *actual_type_return : unused_type;
  int& format = actual_format_return ? *actual_format_return : unused_format;
  unsigned long& items = nitems_return ? *nitems_return : unused_count;
  unsigned long& after = bytes_after_return ? *bytes_after_return : unused_count;
  unsigned char*& data = prop_return ? *prop_return : unused_data;
  // Cleared before the first check, so an early error return leaves no result unset.
  type = None;
  format = 0;
  items = after = 0;
  data = nullptr;

  platform::WsWindow native = platform_window(w);
  if (!native) return BadWindow;
  platform::WsAtom name = platform_atom(property);
  platform::WsAtom wanted = req_type == AnyPropertyType ? 0 : platform_atom(req_type);
  // A wanted of 0 asks for any type, so a requested type that could not be translated has to stop
  // here rather than match everything.
  if (!name || (req_type != AnyPropertyType && !wanted)) return BadAtom;
  if (long_offset < 0 || long_length < 0) return BadValue;
  constexpr long kUnits = std::numeric_limits<std::uint32_t>::max();
  platform::WsProperty got;
  platform::WsPropertyError error = platform::ws().get_property(
      native, name, wanted, static_cast<std::uint32_t>(std::min(long_offset, kUnits)),
      static_cast<std::uint32_t>(std::min(long_length, kUnits)), delete_property, got);
  if (error != platform::kWsPropertyOk) return error;
  type = layer_atom(got.type);
  format = got.format;
  after = got.bytes_after;
  // A missing property or one of another type still succeeds: the caller gets the actual type,
  // format and remaining bytes, but no items and a null buffer.
  if (got.type == 0 || (wanted && got.type != wanted)) return Success;
  // Twelve bytes at format 32 give 12 / (32 / 8) = 3 items; format 0 would divide by zero.
  items = got.format ? got.value.size() / static_cast<std::size_t>(got.format / 8) : 0;
  // Always a buffer, even for no items, ending in a zero byte so that text can be read as is.
  data = static_cast<unsigned char*>(std::malloc(got.value.size() + 1));
  if (!data) {
    items = 0;
    return BadValue;
  }
  std::memcpy(data, got.value.data(), got.value.size());
  data[got.value.size()] = 0;
  if (got.format == 32 && type == atom_type()) {
    auto* atoms = reinterpret_cast<Atom*>(data);
    // Rewritten in place, which relies on Atom being as wide as a 32-bit item.
    for (unsigned long i = 0; i < items; ++i) atoms[i] = layer_atom(atoms[i]);
  }
  // Otherwise the buffer now belongs to the caller, who releases it with XFree.
  if (!prop_return) std::free(data);
  return Success;
}

int XDeleteProperty(Display*, Window w, Atom property) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  platform::WsWindow native = platform_window(w);
  platform::WsAtom name = platform_atom(property);
  return native && name && platform::ws().delete_property(native, name) ? 1 : 0;
}

long XMaxRequestSize(Display*) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  // Counted in 4-byte units, rounded down: 262144 bytes give 65536. piece_bytes multiplies by 4
  // again before taking off its header.
  return static_cast<long>(platform::ws().max_request_bytes() / 4);
}
