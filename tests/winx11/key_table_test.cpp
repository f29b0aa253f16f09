// The keyboard table and the keysym names, which the application's key handling relies on.
#include <gtest/gtest.h>

#include <cstring>

#include "winx11/key_table.h"
#include "winx11/platform/virtual_keys.h"
#include "winx11/platform/x11_keys.h"
#include "winx11/x11_win32.h"

namespace {

// Checks the translations between Windows virtual keys, X keysyms and keysym names.
// keysym_for_virtual_key takes a virtual key with its Shift, Caps Lock and extended flags to a
// keysym, while platform::x11_virtual_key goes from an X11 keysym to a virtual key and an extended
// flag. The name functions convert keysyms to and from text, but accept different sets of names.
// Each test runs a table of cases and needs no display.
struct KeyCase {
  int vk;
  bool shift, caps, extended;
  KeySym keysym;
};

TEST(KeyTable, ModifierRulesPerKeyClass) {
  // The extended flag separates keys that share a virtual key: 0x0D is Return without it and the
  // keypad's Enter with it. Function and keypad digit keys are consecutive: 0x7B is 0x70 + 11 and
  // so F12, and 0x69 is 0x60 + 9 and so keypad 9.
  const KeyCase cases[] = {
      {'A', false, false, false, 'a'},
      {'A', true, false, false, 'A'},  // Shift lifts letters
      {'A', false, true, false, 'A'},
      {'A', true, true, false, 'a'},  // Caps Lock undoes Shift
      {'Z', false, false, false, 'z'},
      {'1', true, false, false, '1'},  // digits ignore Shift
      {'0', false, true, false, '0'},
      {0x09, false, false, false, XK_Tab},
      {0x09, true, false, false, XK_ISO_Left_Tab},
      {0x0D, false, false, false, XK_Return},
      {0x0D, false, false, true, XK_KP_Enter},
      {0x08, true, false, false, XK_BackSpace},
      {0x20, true, false, false, ' '},
      {0x2E, false, false, true, XK_Delete},
      {0x21, false, false, true, XK_Page_Up},
      {0x28, false, false, false, XK_Down},
      {0x10, false, false, false, XK_Shift_L},
      {0x14, false, true, false, XK_Caps_Lock},
      {0x60, false, false, false, XK_KP_0},
      {0x69, true, false, false, XK_KP_9},
      {0x6A, false, false, false, XK_KP_Multiply},
      {0x6F, false, false, true, XK_KP_Divide},
      {0x70, false, false, false, XK_F1},
      {0x7B, false, false, false, XK_F12},
      {0x87, false, false, false, XK_F24},
      {0xBA, false, false, false, ';'},
      {0xBA, true, false, false, ':'},
      {0xBB, true, false, false, '+'},
      {0xBD, false, false, false, '-'},
      {0xBF, true, false, false, '?'},
      {0xC0, true, false, false, '~'},
      {0xDC, false, false, false, '\\'},
      {0xDC, true, false, false, '|'},
      {0xDE, false, false, false, '\''},
      {0xDE, true, false, false, '"'},
      {0xDB, false, true, false, '['},  // Caps Lock leaves punctuation alone
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(keysym_for_virtual_key(c.vk, c.shift, c.caps, c.extended), c.keysym)
        << "vk " << std::hex << c.vk << " shift " << c.shift << " caps " << c.caps;
}

TEST(KeyTable, UnlistedKeysHaveNoKeysym) {
  // Several of these border on listed ranges: 0x88 follows F24 at 0x87, and 0x6C lies between the
  // keypad's multiply and divide keys. Zero is the answer for no keysym.
  for (int vk : {0x00, 0x13, 0x2C, 0x5B, 0x5C, 0x6C, 0x88, 0x90, 0x91, 0xE2, 0xFF})
    EXPECT_EQ(keysym_for_virtual_key(vk, false, false, false), 0u) << std::hex << vk;
}

TEST(KeysymNames, ToString) {
  // Function key names are counted from F1 at 0xFFBE, so 0xFFE0, which is 34 further on, is F35.
  const struct {
    KeySym keysym;
    const char* name;
  } cases[] = {{32, " "},
               {65, "A"},
               {126, "~"},
               {XK_BackSpace, "BackSpace"},
               {XK_Page_Down, "Page_Down"},
               {XK_Delete, "Delete"},
               {XK_F1, "F1"},
               {XK_F12, "F12"},
               {0xFFE0, "F35"}};
  for (const auto& c : cases) {
    const char* name = XKeysymToString(c.keysym);
    ASSERT_NE(name, nullptr) << c.keysym;
    EXPECT_STREQ(name, c.name);
  }
  // Most of these sit just outside a named range: 31 and 127 around the printable characters,
  // 0xFFBD and 0xFFE1 around F1 to F35.
  for (KeySym unnamed : {0u, 31u, 127u, 0xFFBDu, 0xFFE1u, 0xFF8Du})
    EXPECT_EQ(XKeysymToString(unnamed), nullptr) << std::hex << unnamed;
}

TEST(KeysymNames, FromString) {
  // A single character stands for its own code. The byte 0xFF must come back as 255, which needs
  // an unsigned reading where char is signed. Unknown names and the empty string give 0.
  const struct {
    const char* name;
    KeySym keysym;
  } cases[] = {{"a", 0x61},           {"\xff", 0xFF}, {"Page_Down", XK_Page_Down}, {"space", 0x20},
               {"Delete", XK_Delete}, {"F12", 0},  // function keys are not names here
               {"return", 0},         {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(XStringToKeysym(c.name), c.keysym) << c.name;
  EXPECT_EQ(XStringToKeysym(nullptr), 0u);
}

TEST(X11Keys, KeysymsBecomeTheVirtualKeysTheTableExpects) {
  // Left arrow shows why the flag matters: 0xFF51 and the keypad's 0xFF96 both become 0x25, and
  // just the first is extended.
  const struct {
    uint32_t keysym;
    int vk;
    bool extended;
  } cases[] = {
      {'a', 'A', false},     {'Q', 'Q', false},     {'7', '7', false},     {0xFF0D, 0x0D, false},
      {0xFF8D, 0x0D, true},  {0xFE20, 0x09, false}, {0xFF51, 0x25, true},  {0xFF96, 0x25, false},
      {0xFFB3, 0x63, false}, {0xFFAF, 0x6F, true},  {0xFFC9, 0x7B, false}, {';', 0xBA, false},
      {'\'', 0xDE, false},   {'\\', 0xDC, false},   {0xFFE2, 0x10, false}, {0xFFE4, 0x11, true},
      {0xFFFF, 0x2E, true},  {0x00E9, 0, false},  // é has no virtual key of its own
  };
  for (const auto& c : cases) {
    // Starting from the opposite of the expected flag proves that the function writes it in each
    // case, even when it finds no virtual key.
    bool extended = !c.extended;
    EXPECT_EQ(platform::x11_virtual_key(c.keysym, extended), c.vk) << std::hex << c.keysym;
    EXPECT_EQ(extended, c.extended) << std::hex << c.keysym;
  }
}

}  // namespace
