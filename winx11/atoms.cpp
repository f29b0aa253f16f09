// Atoms: names numbered from 100 in order of first use. No atoms are predefined, and the tables
// outlive every display.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "winx11/x11_internal.h"

using winx11::g_mu;

namespace {

// The two maps mirror each other: XInternAtom adds to both under g_mu, and nothing is removed, so
// a name keeps its number.
std::map<std::string, Atom> g_atoms;
std::map<Atom, std::string> g_atom_names;
Atom g_next_atom = 100;

}  // namespace

Atom XInternAtom(Display*, const char* name, Bool only_if_exists) {
  if (!name) return None;
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  auto it = g_atoms.find(name);
  if (it != g_atoms.end()) return it->second;
  // A lookup that may not create returns before a number is used up.
  if (only_if_exists) return None;
  Atom atom = g_next_atom++;
  g_atoms.emplace(name, atom);
  g_atom_names.emplace(atom, name);
  return atom;
}

char* XGetAtomName(Display*, Atom atom) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  auto it = g_atom_names.find(atom);
  if (it == g_atom_names.end()) return nullptr;
  // The caller owns this copy and releases it with XFree, hence malloc and not new.
  char* copy = static_cast<char*>(std::malloc(it->second.size() + 1));
  if (copy) std::memcpy(copy, it->second.c_str(), it->second.size() + 1);
  return copy;
}

// Copies the name out while the lock is held; on false, `name` is left as it was.
bool winx11::atom_name(Atom atom, std::string& name) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  auto it = g_atom_names.find(atom);
  if (it == g_atom_names.end()) return false;
  name = it->second;
  return true;
}
