/*
 * Turns a virtual key and the modifier state into a keysym. Tab and Enter are settled first, then
 * the contiguous ranges of digits, letters, keypad digits and function keys by arithmetic, and
 * last two small tables are searched in turn. It keeps no state, so the result depends on the
 * arguments alone.
 */
#include "winx11/key_table.h"

#include "winx11/platform/virtual_keys.h"

using namespace platform;

namespace {

struct FixedKey {
  int vk;
  uint32_t keysym;
};

// Keys whose keysym does not depend on the modifiers.
constexpr FixedKey kFixed[] = {
    {kVkBack, 0xFF08},    {kVkShift, 0xFFE1},    {kVkControl, 0xFFE3}, {kVkMenu, 0xFFE9},
    {kVkCapital, 0xFFE5}, {kVkEscape, 0xFF1B},   {kVkSpace, 0x20},     {kVkPrior, 0xFF55},
    {kVkNext, 0xFF56},    {kVkEnd, 0xFF57},      {kVkHome, 0xFF50},    {kVkLeft, 0xFF51},
    {kVkUp, 0xFF52},      {kVkRight, 0xFF53},    {kVkDown, 0xFF54},    {kVkInsert, 0xFF63},
    {kVkDelete, 0xFFFF},  {kVkMultiply, 0xFFAA}, {kVkAdd, 0xFFAB},     {kVkSubtract, 0xFFAD},
    {kVkDecimal, 0xFFAE}, {kVkDivide, 0xFFAF},
};

struct PunctuationKey {
  int vk;
  char plain;
  char shifted;
};

constexpr PunctuationKey kPunctuation[] = {
    {kVkOem1, ';', ':'},     {kVkOemPlus, '=', '+'},   {kVkOemComma, ',', '<'},
    {kVkOemMinus, '-', '_'}, {kVkOemPeriod, '.', '>'}, {kVkOem2, '/', '?'},
    {kVkOem3, '`', '~'},     {kVkOem4, '[', '{'},      {kVkOem5, '\\', '|'},
    {kVkOem6, ']', '}'},     {kVkOem7, '\'', '"'},
};

}  // namespace

uint32_t keysym_for_virtual_key(int vk, bool shift, bool caps_lock, bool extended) {
  if (vk == kVkTab) return shift ? 0xFE20 : 0xFF09;
  if (vk == kVkReturn) return extended ? 0xFF8D : 0xFF0D;
  if (vk >= kVk0 && vk <= kVk0 + 9) return static_cast<uint32_t>(vk);
  // Shift and Caps Lock cancel out: a letter is a capital when exactly one of them is on.
  // Otherwise adding 0x20 gives the small letter, as 0x41 'A' becomes 0x61 'a'.
  if (vk >= kVkA && vk <= kVkA + 25)
    return static_cast<uint32_t>(shift != caps_lock ? vk : vk + 0x20);
  if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) return static_cast<uint32_t>(vk + 0xFF50);
  if (vk >= kVkF1 && vk <= kVkF1 + 23) return static_cast<uint32_t>(vk + 0xFF4E);
  for (const FixedKey& key : kFixed)
    if (key.vk == vk) return key.keysym;
  // Only Shift picks the second character here; Caps Lock has no effect on punctuation.
  for (const PunctuationKey& key : kPunctuation)
    if (key.vk == vk) return static_cast<unsigned char>(shift ? key.shifted : key.plain);
  return 0;
}
