// Virtual-key codes: the key numbers the window system reports and the keyboard table reads.
// They follow the common PC numbering so that either backend can be checked against it.
#pragma once

namespace platform {

enum VirtualKey : int {
  kVkLeftButton = 0x01,
  kVkRightButton = 0x02,
  kVkMiddleButton = 0x04,
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,  // Alt
  kVkPause = 0x13,
  kVkCapital = 0x14,  // Caps Lock
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,  // Page Up
  kVkNext = 0x22,   // Page Down
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkSnapshot = 0x2C,  // Print Screen
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVk0 = 0x30,  // '0'..'9' are 0x30..0x39
  kVkA = 0x41,  // 'A'..'Z' are 0x41..0x5A
  kVkLeftWin = 0x5B,
  kVkRightWin = 0x5C,
  kVkApps = 0x5D,
  kVkNumpad0 = 0x60,  // ..kVkNumpad9 = 0x69
  kVkMultiply = 0x6A,
  kVkAdd = 0x6B,
  kVkSubtract = 0x6D,
  kVkDecimal = 0x6E,
  kVkDivide = 0x6F,
  kVkF1 = 0x70,  // ..kVkF24 = 0x87
  kVkNumLock = 0x90,
  kVkScroll = 0x91,
  kVkOem1 = 0xBA,       // ;:
  kVkOemPlus = 0xBB,    // =+
  kVkOemComma = 0xBC,   // ,<
  kVkOemMinus = 0xBD,   // -_
  kVkOemPeriod = 0xBE,  // .>
  kVkOem2 = 0xBF,       // /?
  kVkOem3 = 0xC0,       // `~
  kVkOem4 = 0xDB,       // [{
  kVkOem5 = 0xDC,       // \|
  kVkOem6 = 0xDD,       // ]}
  kVkOem7 = 0xDE,       // '"
  kVkPacket = 0xE7,     // a typed character that no key of the table stands for (WsMessage::keysym)
};

}  // namespace platform
