// Names of the few keysyms the application spells out; both directions are pure and lock-free.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "winx11/x11_win32.h"

namespace {

struct NamedKeysym {
  KeySym keysym;
  const char* name;
};

constexpr NamedKeysym kNamed[] = {
    {0xFF08, "BackSpace"}, {0xFF09, "Tab"},     {0xFF0D, "Return"},    {0xFF1B, "Escape"},
    {0xFF50, "Home"},      {0xFF51, "Left"},    {0xFF52, "Up"},        {0xFF53, "Right"},
    {0xFF54, "Down"},      {0xFF55, "Page_Up"}, {0xFF56, "Page_Down"}, {0xFF57, "End"},
    {0xFF63, "Insert"},    {0xFFFF, "Delete"},
};

// The function keysyms run without a gap: 0xFFE0 - 0xFFBE is 34, which makes 35 keys.
constexpr KeySym kF1 = 0xFFBE;
constexpr KeySym kF35 = 0xFFE0;

// The name → keysym map; "space" is found here although XKeysymToString(32) gives " ".
const std::map<std::string, KeySym>& names() {
  // Built once, on the first call, and only read afterwards; C++ makes that initialisation
  // thread-safe, so lookups need no lock.
  static const std::map<std::string, KeySym> table = [] {
    std::map<std::string, KeySym> built;
    for (const NamedKeysym& entry : kNamed) built[entry.name] = entry.keysym;
    built["space"] = 0x20;
    return built;
  }();
  return table;
}

}  // namespace

char* XKeysymToString(KeySym keysym) {
  // The result points into this buffer, so the next call on the same thread overwrites it and the
  // caller must not free it. A longer name in kNamed must still fit 16 bytes with its terminator.
  thread_local char buf[16];
  if (keysym >= 32 && keysym <= 126) {
    buf[0] = static_cast<char>(keysym);
    buf[1] = '\0';
    return buf;
  }
  for (const NamedKeysym& entry : kNamed)
    if (entry.keysym == keysym) {
      std::strcpy(buf, entry.name);
      return buf;
    }
  if (keysym >= kF1 && keysym <= kF35) {
    // For example, 0xFFC7 is 9 past kF1 and gives "F10".
    std::snprintf(buf, sizeof buf, "F%u", static_cast<unsigned>(keysym - kF1 + 1));
    return buf;
  }
  return nullptr;
}

KeySym XStringToKeysym(const char* string) {
  if (!string || !*string) return 0;
  // A single character is its own keysym; the cast keeps bytes above 127 from turning negative.
  if (string[1] == '\0') return static_cast<unsigned char>(string[0]);
  auto it = names().find(string);
  return it == names().end() ? 0 : it->second;
}
