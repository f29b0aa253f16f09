// The entry's keys: activation, the clipboard, movement and editing.
#include "toolkit/widgets/entry.h"
#include "toolkit/widgets/text_editing.h"

// Ctrl+A, Ctrl+C (and Ctrl+Insert), Ctrl+X, Ctrl+V and Shift+Insert; false for any other key.
bool GtkEntry::clipboard_key(KeySym keysym, unsigned state) {
  const xf::EditCommand command = xf::edit_command(keysym, state);
  if (command != xf::EditCommand::select_all) {
    return xf::clipboard_command(command, *this, selections_, editable,
                                 cursor != anchor && exports_text(), selected_text(),
                                 [this](const std::string& pasted) { paste(pasted); });
  }
  anchor = 0;
  cursor = int(text.size());
  ensure_cursor_visible();
  offer_primary();
  return true;
}

// Left, Right, Home and End, extending the selection with Shift; false for any other key.
bool GtkEntry::move(KeySym keysym, unsigned state) {
  const bool extend = (state & ShiftMask) != 0;
  const int length = int(text.size());
  const bool collapse = cursor != anchor && !extend;
  switch (keysym) {
    case XK_Left:
    case XK_Right:
      cursor = xf::step_sideways(text, cursor, anchor, collapse, keysym == XK_Left);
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
  if (keysym == XK_BackSpace || keysym == XK_Delete) {
    if (!delete_selection() && !xf::erase_char(text, cursor, keysym == XK_BackSpace)) return true;
  } else {
    const std::string typed_text = xf::typed_text(typed);
    if (typed_text.empty()) return false;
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
