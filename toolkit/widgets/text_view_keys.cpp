// The text view's keys: selecting and the clipboard, movement and editing.
#include <algorithm>

#include "toolkit/widgets/text_chars.h"
#include "toolkit/widgets/text_editing.h"
#include "toolkit/widgets/text_view.h"

namespace {

bool is_return(KeySym keysym) { return (keysym & ~KeySym(0x80)) == XK_Return; }

// Start of the logical line holding offset: just after the newline before it, or 0.
int line_start(const std::string& text, int offset) {
  if (offset <= 0) return 0;
  const std::size_t newline = text.rfind('\n', std::size_t(offset) - 1);
  return newline == std::string::npos ? 0 : int(newline) + 1;
}

// End of the logical line holding offset: its newline, or the text's end.
int line_end(const std::string& text, int offset) {
  const std::size_t newline = text.find('\n', std::size_t(offset));
  return newline == std::string::npos ? int(text.size()) : int(newline);
}

int chars_between(const std::string& text, int from, int to) {
  int count = 0;
  for (std::size_t i = std::size_t(from); i < std::size_t(to); i = xf::char_end(text, i)) ++count;
  return count;
}

// The offset count characters after from, but not past end.
int chars_after(const std::string& text, int from, int end, int count) {
  std::size_t i = std::size_t(from);
  for (; count > 0 && i < std::size_t(end); --count) i = xf::char_end(text, i);
  return int(i);
}

}  // namespace

// Ctrl+A, Ctrl+C (and Ctrl+Insert), Ctrl+X, Ctrl+V and Shift+Insert; false for any other key.
bool GtkTextView::selection_key(KeySym keysym, unsigned state) {
  const xf::EditCommand command = xf::edit_command(keysym, state);
  if (command != xf::EditCommand::select_all) {
    return xf::clipboard_command(command, *this, selections_, editable, has_selection(),
                                 selected_text(),
                                 [this](const std::string& pasted) { paste(pasted); });
  }
  anchor = 0;
  cursor = int(text.size());
  offer_primary();
  return true;
}

bool GtkTextView::move_cursor(KeySym keysym, unsigned state, const Layout& layout) {
  const bool extend = (state & ShiftMask) != 0;
  const bool control = (state & ControlMask) != 0;
  const int length = int(text.size());
  const bool collapse = has_selection() && !extend;
  switch (keysym) {
    case XK_Left:
    case XK_Right:
    case XK_Up:
    case XK_Down:
    case XK_Home:
    case XK_End:
    case XK_Page_Up:
    case XK_Page_Down: break;
    default: return false;
  }
  if (!extend && !(control && (keysym == XK_Home || keysym == XK_End))) follow_view(layout);
  if (extend && anchor < 0) anchor = cursor;
  switch (keysym) {
    case XK_Left:
    case XK_Right:
      cursor = xf::step_sideways(text, cursor, anchor, collapse, keysym == XK_Left);
      break;
    case XK_Home: cursor = control ? 0 : line_start(text, cursor); break;
    case XK_End: cursor = control ? length : line_end(text, cursor); break;
    case XK_Up: {
      const int start = line_start(text, cursor);
      if (start == 0) return true;  // the first line: nothing changes, nothing scrolls
      const int above = line_start(text, start - 1);
      cursor = chars_after(text, above, start - 1, chars_between(text, start, cursor));
      break;
    }
    case XK_Down: {
      const int end = line_end(text, cursor);
      if (end == length) return true;  // the last line
      const int below = end + 1;
      cursor = chars_after(text, below, line_end(text, below),
                           chars_between(text, line_start(text, cursor), cursor));
      break;
    }
    case XK_Page_Up: page(layout, -1); break;
    case XK_Page_Down: page(layout, 1); break;
  }
  if (!extend) anchor = -1;
  ensure_cursor_visible_in(layout);
  if (extend) offer_primary();
  return true;
}

bool GtkTextView::delete_selection() {
  if (!has_selection()) return false;
  const int from = std::min(cursor, anchor);
  text.erase(std::size_t(from), std::size_t(std::max(cursor, anchor) - from));
  cursor = from;
  anchor = -1;
  return true;
}

// Inserts at the cursor the printable characters of typed (with keys_too also the newlines and
// tabs the view accepts), until one does not fit whole under max_length.
void GtkTextView::insert_filtered(const std::string& typed, bool keys_too) {
  const std::size_t room =
      max_length > 0 ? std::size_t(std::max(0, max_length - int(text.size()))) : std::string::npos;
  const std::string accepted =
      xf::fitting_chars(typed, room, [&](const std::string& t, std::size_t i) {
        const bool key =
            keys_too && ((t[i] == '\n' && accepts_return) || (t[i] == '\t' && accepts_tab));
        return key || xf::printable_char(t, i);
      });
  text.insert(std::size_t(cursor), accepted);
  cursor += int(accepted.size());
}

// BackSpace, Delete, Return, Tab and typed text; the caller has checked that the view is
// editable.
bool GtkTextView::edit(KeySym keysym, const char* typed) {
  const bool full = max_length > 0 && int(text.size()) >= max_length;
  if (is_return(keysym) || keysym == XK_Tab) {
    const bool accepted = keysym == XK_Tab ? accepts_tab : accepts_return;
    if (!accepted) return false;
    if (!delete_selection() && full) return true;
    insert_filtered(keysym == XK_Tab ? "\t" : "\n", true);
    ensure_cursor_visible();
  } else if (keysym == XK_BackSpace || keysym == XK_Delete) {
    const bool before = keysym == XK_BackSpace;
    if (!delete_selection() && !xf::erase_char(text, cursor, before)) return true;
    if (before) ensure_cursor_visible();
  } else {
    const std::string typed_text = xf::typed_text(typed);
    if (typed_text.empty()) return false;
    delete_selection();
    insert_filtered(typed_text, false);
    ensure_cursor_visible();
  }
  anchor = -1;
  if (on_change) on_change();
  return true;
}

void GtkTextView::paste(const std::string& pasted) {
  const Layout layout = prepare();
  if (!editable || !enabled) return;
  delete_selection();
  insert_filtered(pasted, true);
  anchor = -1;
  ensure_cursor_visible();
  if (on_change) on_change();
}

bool GtkTextView::on_key(KeySym keysym, const char* typed, unsigned state) {
  const Layout layout = prepare();
  if (!has_focus || !enabled) return false;
  cursor_shown = true;
  if (selection_key(keysym, state)) return true;
  if (move_cursor(keysym, state, layout)) return true;
  if (!editable) return false;
  return edit(keysym, typed);
}
