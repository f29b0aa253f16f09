// The layer numbers its atoms itself (from 100, in order of first use), while the window
// system has its own numbers for the same names; the two meet by name, remembered both ways
// for as long as the display is open.
#include <unordered_map>

#include "winx11/window_internal.h"

namespace winx11 {
namespace {

std::unordered_map<Atom, platform::WsAtom> g_to_platform;
std::unordered_map<platform::WsAtom, Atom> g_to_layer;

static_assert(kOvForeignWindow == platform::kWsForeignWindow,
              "foreign ids pass between the layers unchanged");

}  // namespace

platform::WsWindow platform_window(Window w) {
  if (w & kOvForeignWindow) return w;
  DrawableImpl* record = find_drawable(w);
  return record && record->is_window ? static_cast<platform::WsWindow>(record->hwnd) : 0;
}

Window layer_window(platform::WsWindow window) {
  if (window & platform::kWsForeignWindow) return window;
  return window ? platform::ws().user_data(window) : None;
}

platform::WsAtom platform_atom(Atom atom) {
  if (atom == None) return 0;
  auto it = g_to_platform.find(atom);
  if (it != g_to_platform.end()) return it->second;
  std::string name;
  if (!atom_name(atom, name)) return 0;
  platform::WsAtom theirs = platform::ws().intern(name.c_str());
  if (!theirs) return 0;
  g_to_platform.emplace(atom, theirs);
  g_to_layer.emplace(theirs, atom);
  return theirs;
}

Atom layer_atom(platform::WsAtom atom) {
  if (atom == 0) return None;
  auto it = g_to_layer.find(atom);
  if (it != g_to_layer.end()) return it->second;
  std::string name;
  if (!platform::ws().atom_name(atom, name)) return None;
  Atom ours = XInternAtom(g_display, name.c_str(), False);
  g_to_platform.emplace(ours, atom);
  g_to_layer.emplace(atom, ours);
  return ours;
}

void forget_platform_atoms() {
  g_to_platform.clear();
  g_to_layer.clear();
}

}  // namespace winx11
