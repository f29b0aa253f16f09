/*
 * Translates an X keysym into a virtual-key code and says whether a PC keyboard reports that key
 * as extended. Letters, digits, keypad digits and function keys form unbroken runs in both
 * numberings, so arithmetic converts them; the rest come from a table searched in order. A
 * separate range test picks out the keypad keysyms. Nothing here keeps state or talks to the
 * server.
 */
#include "winx11/platform/x11_keys.h"

#include "winx11/platform/virtual_keys.h"

namespace platform {
namespace {

struct KeyRow {
  uint32_t keysym;
  int vk;
  bool extended;
};

// Several keysyms may share one virtual key, and then the extended flag can be what tells them
// apart: Home is kVkHome with true, KP_Home is kVkHome with false. The search stops at the first
// match, so a keysym listed twice would only ever use its earlier row.
constexpr KeyRow kRows[] = {
    {0xFF08, kVkBack, false},      // BackSpace
    {0xFF09, kVkTab, false},       // Tab
    {0xFE20, kVkTab, false},       // ISO_Left_Tab
    {0xFF0D, kVkReturn, false},    // Return
    {0xFF8D, kVkReturn, true},     // KP_Enter
    {0xFF13, kVkPause, false},     // Pause
    {0xFF14, kVkScroll, false},    // Scroll_Lock
    {0xFF1B, kVkEscape, false},    // Escape
    {0x0020, kVkSpace, false},     // space
    {0xFF50, kVkHome, true},       // Home
    {0xFF51, kVkLeft, true},       // Left
    {0xFF52, kVkUp, true},         // Up
    {0xFF53, kVkRight, true},      // Right
    {0xFF54, kVkDown, true},       // Down
    {0xFF55, kVkPrior, true},      // Page_Up
    {0xFF56, kVkNext, true},       // Page_Down
    {0xFF57, kVkEnd, true},        // End
    {0xFF61, kVkSnapshot, true},   // Print
    {0xFF63, kVkInsert, true},     // Insert
    {0xFF67, kVkApps, true},       // Menu
    {0xFF7F, kVkNumLock, true},    // Num_Lock
    {0xFFFF, kVkDelete, true},     // Delete
    {0xFF95, kVkHome, false},      // KP_Home
    {0xFF96, kVkLeft, false},      // KP_Left
    {0xFF97, kVkUp, false},        // KP_Up
    {0xFF98, kVkRight, false},     // KP_Right
    {0xFF99, kVkDown, false},      // KP_Down
    {0xFF9A, kVkPrior, false},     // KP_Page_Up
    {0xFF9B, kVkNext, false},      // KP_Page_Down
    {0xFF9C, kVkEnd, false},       // KP_End
    {0xFF9E, kVkInsert, false},    // KP_Insert
    {0xFF9F, kVkDelete, false},    // KP_Delete
    {0xFFAA, kVkMultiply, false},  // KP_Multiply
    {0xFFAB, kVkAdd, false},       // KP_Add
    {0xFFAD, kVkSubtract, false},  // KP_Subtract
    {0xFFAE, kVkDecimal, false},   // KP_Decimal
    {0xFFAF, kVkDivide, true},     // KP_Divide
    {0xFFE1, kVkShift, false},     // Shift_L
    {0xFFE2, kVkShift, false},     // Shift_R
    {0xFFE3, kVkControl, false},   // Control_L
    {0xFFE4, kVkControl, true},    // Control_R
    {0xFFE5, kVkCapital, false},   // Caps_Lock
    {0xFFE7, kVkMenu, false},      // Meta_L
    {0xFFE8, kVkMenu, true},       // Meta_R
    {0xFFE9, kVkMenu, false},      // Alt_L
    {0xFFEA, kVkMenu, true},       // Alt_R
    {0xFE03, kVkMenu, true},       // ISO_Level3_Shift (AltGr)
    {0xFFEB, kVkLeftWin, true},    // Super_L
    {0xFFEC, kVkRightWin, true},   // Super_R
    {';', kVkOem1, false},        {'=', kVkOemPlus, false},   {',', kVkOemComma, false},
    {'-', kVkOemMinus, false},    {'.', kVkOemPeriod, false}, {'/', kVkOem2, false},
    {'`', kVkOem3, false},        {'[', kVkOem4, false},      {'\\', kVkOem5, false},
    {']', kVkOem6, false},        {'\'', kVkOem7, false},
};

}  // namespace

// Both letter cases give the same key: 'c' and 'C' are each 2 past the start of their run, so both
// return kVkA + 2.
int x11_virtual_key(uint32_t keysym, bool& extended) {
  extended = false;
  if (keysym >= 'a' && keysym <= 'z') return static_cast<int>(keysym - 'a') + kVkA;
  if (keysym >= 'A' && keysym <= 'Z') return static_cast<int>(keysym - 'A') + kVkA;
  if (keysym >= '0' && keysym <= '9') return static_cast<int>(keysym - '0') + kVk0;
  if (keysym >= 0xFFB0 && keysym <= 0xFFB9) return static_cast<int>(keysym - 0xFFB0) + kVkNumpad0;
  // The run holds 24 keys: 0xFFBE gives kVkF1 and 0xFFD5 gives kVkF1 + 23.
  if (keysym >= 0xFFBE && keysym <= 0xFFD5) return static_cast<int>(keysym - 0xFFBE) + kVkF1;
  for (const KeyRow& row : kRows)
    if (row.keysym == keysym) {
      extended = row.extended;
      return row.vk;
    }
  // The flag is still false here, since only a matching row changes it.
  return 0;
}

// The upper bound stops just short of 0xFFBE, where the function keys begin.
bool x11_is_keypad_keysym(uint32_t keysym) { return keysym >= 0xFF80 && keysym <= 0xFFBD; }

}  // namespace platform
