// What the entry and the text view share in editing: the clipboard keys, a step sideways over a
// character or onto a selection's end, and the characters of a typed or pasted text that may go
// in.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "winx11/x11_win32.h"

namespace xf {

enum class EditCommand { none, select_all, copy, cut, paste };

// Ctrl+A; Ctrl+C and Ctrl+Insert; Ctrl+X; Ctrl+V and Shift+Insert (state holds the modifiers).
EditCommand edit_command(KeySym keysym, unsigned state);

// The cursor after Left (left) or Right: with collapse, the selection's end on that side (other
// is its other end); else one character on, stopping at the text's ends.
int step_sideways(const std::string& text, int cursor, int other, bool collapse, bool left);

// offset brought into 0..length and back to the start of the character it falls in.
int on_boundary(const std::string& text, int offset);

// The text between the offsets a and b (either way round), each first brought onto a boundary.
std::string text_between(const std::string& text, int a, int b);

// Deletes the character before the cursor (BackSpace) or at it (Delete); returns the cursor
// after. False, and nothing changed, when there is none.
bool erase_char(std::string& text, int& cursor, bool before);

// The typed text when its first character is printable, which makes the key one that types;
// empty otherwise (no text, or a control character such as Ctrl with a letter gives).
std::string typed_text(const char* typed);

// The characters of typed that accept (the text and a character's start) lets through, in
// order, up to the first that would make them more than room bytes.
std::string fitting_chars(const std::string& typed, std::size_t room,
                          const std::function<bool(const std::string&, std::size_t)>& accept);

}  // namespace xf
