#include "toolkit/widgets/text_editing.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/widgets/text_chars.h"

namespace xf {

EditCommand edit_command(KeySym keysym, unsigned state) {
  const bool control = (state & ControlMask) != 0;
  const KeySym key = keysym >= 'A' && keysym <= 'Z' ? keysym - 'A' + 'a' : keysym;
  if (control) {
    if (key == 'a') return EditCommand::select_all;
    if (key == 'c' || keysym == XK_Insert) return EditCommand::copy;
    if (key == 'x') return EditCommand::cut;
    if (key == 'v') return EditCommand::paste;
    return EditCommand::none;
  }
  if ((state & ShiftMask) != 0 && keysym == XK_Insert) return EditCommand::paste;
  return EditCommand::none;
}

int step_sideways(const std::string& text, int cursor, int other, bool collapse, bool left) {
  if (collapse) return left ? std::min(cursor, other) : std::max(cursor, other);
  if (left) return cursor > 0 ? int(char_start_before(text, std::size_t(cursor))) : 0;
  if (cursor >= int(text.size())) return int(text.size());
  return int(char_end(text, std::size_t(cursor)));
}

int on_boundary(const std::string& text, int offset) {
  return int(char_start_at(text, std::size_t(std::clamp(offset, 0, int(text.size())))));
}

std::string text_between(const std::string& text, int a, int b) {
  a = on_boundary(text, a);
  b = on_boundary(text, b);
  return text.substr(std::size_t(std::min(a, b)), std::size_t(std::abs(a - b)));
}

bool erase_char(std::string& text, int& cursor, bool before) {
  const std::size_t at = std::size_t(cursor);
  if (before ? at == 0 : at >= text.size()) return false;
  const std::size_t from = before ? char_start_before(text, at) : at;
  const std::size_t to = before ? at : char_end(text, at);
  text.erase(from, to - from);
  cursor = int(from);
  return true;
}

std::string typed_text(const char* typed) {
  const std::string text = typed != nullptr ? typed : "";
  return !text.empty() && printable_char(text, 0) ? text : std::string();
}

std::string fitting_chars(const std::string& typed, std::size_t room,
                          const std::function<bool(const std::string&, std::size_t)>& accept) {
  std::string accepted;
  for (std::size_t i = 0; i < typed.size();) {
    const std::size_t end = char_end(typed, i);
    if (accept(typed, i)) {
      if (accepted.size() + (end - i) > room) break;
      accepted.append(typed, i, end - i);
    }
    i = end;
  }
  return accepted;
}

}  // namespace xf
