// The entry's keys: activation, the clipboard, movement and editing.
#include <algorithm>

#include "toolkit/widgets/entry.h"
#include "toolkit/widgets/text_chars.h"

namespace {

KeySym lower_case(KeySym keysym) {
  return keysym >= 'A' && keysym <= 'Z' ? keysym - 'A' + 'a' : keysym;
}

}  // namespace

// Ctrl+A, Ctrl+C (and Ctrl+Insert), Ctrl+X, Ctrl+V and Shift+Insert; false for any other key.
bool GtkEntry::clipboard_key(KeySym keysym, unsigned state) {
  const bool control = (state & ControlMask) != 0;
  const KeySym key = lower_case(keysym);
  const bool copy = control && (key == 'c' || keysym == XK_Insert);
  const bool cut = control && key == 'x';
  const bool paste_key =
      (control && key == 'v') || (!control && (state & ShiftMask) != 0 && keysym == XK_Insert);
  if (control && key == 'a') {
    anchor = 0;
    cursor = int(text.size());
    ensure_cursor_visible();
    offer_primary();
    return true;
  }
  if (copy) {
    if (cursor != anchor && exports_text()) selections_.own_clipboard(*this, selected_text());
    return true;
  }
  if (!editable || !(cut || paste_key)) return false;
  if (paste_key) {
    selections_.request(*this, true, [this](const std::string& pasted) { paste(pasted); });
    return true;
  }
  if (cursor == anchor || !exports_text()) return true;
  selections_.own_clipboard(*this, selected_text());
  delete_selection();
  ensure_cursor_visible();
  if (on_change) on_change();
  return true;
}

// Left, Right, Home and End, extending the selection with Shift; false for any other key.
bool GtkEntry::move(KeySym keysym, unsigned state) {
  const bool extend = (state & ShiftMask) != 0;
  const int length = int(text.size());
  const bool collapse = cursor != anchor && !extend;
  switch (keysym) {
    case XK_Left:
      if (collapse) {
        cursor = std::min(cursor, anchor);
      } else if (cursor > 0) {
        cursor = int(xf::char_start_before(text, std::size_t(cursor)));
      }
      break;
    case XK_Right:
      if (collapse) {
        cursor = std::max(cursor, anchor);
      } else if (cursor < length) {
        cursor = int(xf::char_end(text, std::size_t(cursor)));
      }
      break;
    case XK_Home: cursor = 0; break;
    case XK_End: cursor = length; break;
    default: return false;
  }
  if (!extend) anchor = cursor;
  ensure_cursor_visible();
  if (extend) offer_primary();
  return true;
}

// BackSpace, Delete and typed text; the caller has checked that the entry is editable.
bool GtkEntry::edit(KeySym keysym, const char* typed) {
  if (keysym == XK_BackSpace) {
    if (!delete_selection()) {
      if (cursor == 0) return true;
      const int from = int(xf::char_start_before(text, std::size_t(cursor)));
      text.erase(std::size_t(from), std::size_t(cursor - from));
      cursor = from;
    }
  } else if (keysym == XK_Delete) {
    if (!delete_selection()) {
      if (cursor == int(text.size())) return true;
      text.erase(std::size_t(cursor),
                 xf::char_end(text, std::size_t(cursor)) - std::size_t(cursor));
    }
  } else {
    const std::string typed_text = typed != nullptr ? typed : "";
    if (typed_text.empty() || !xf::printable_char(typed_text, 0)) return false;
    delete_selection();
    insert_filtered(typed_text);
  }
  anchor = cursor;
  ensure_cursor_visible();
  if (on_change) on_change();
  return true;
}

bool GtkEntry::on_key(KeySym keysym, const char* typed, unsigned state) {
  clamp_offsets();
  if (!has_focus || !enabled) return false;
  cursor_shown = true;
  if ((keysym & ~KeySym(0x80)) == XK_Return) {
    if (on_activate) on_activate();
    return true;
  }
  if (clipboard_key(keysym, state)) return true;
  if (move(keysym, state)) return true;
  if (!editable) return false;
  return edit(keysym, typed);
}
