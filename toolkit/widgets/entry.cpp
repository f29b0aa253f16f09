// The entry's editing, filters, placement and scrolling; drawing is in entry_draw.cpp.
#include "toolkit/widgets/entry.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/design.h"
#include "toolkit/widgets/text_measure.h"
#include "toolkit/widgets/widget_hit.h"

namespace {

bool printable(unsigned char c) { return c >= 32 && c <= 126; }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

char with_case(char c, int case_mode) {
  if (case_mode == 1 && c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
  if (case_mode == 2 && c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
  return c;
}

}  // namespace

void GtkEntry::clamp_offsets() {
  const int length = int(text.size());
  cursor = std::clamp(cursor, 0, length);
  anchor = std::clamp(anchor, 0, length);
}

const GtkEntry::Prefixes& GtkEntry::prefixes(const SStyle& style) {
  Prefixes& p = prefixes_;
  const Font fid = style.font ? style.font->fid : 0;
  const int font_width = style.font ? style.font->max_bounds.width : 0;
  if (p.built && p.font == style.font && p.fid == fid && p.font_width == font_width &&
      p.text == text)
    return p;
  p.built = true;
  p.text = text;
  p.font = style.font;
  p.fid = fid;
  p.font_width = font_width;
  p.widths.assign(1, 0);
  p.ascending = true;
  xf::PieceWidths piece(xf::font_advances(style.font), text, 0);
  while (piece.end() < text.size()) {
    piece.extend();
    const int width = xf::saturate_width(piece.width());
    p.ascending = p.ascending && width >= p.widths.back();
    p.widths.push_back(width);
  }
  return p;
}

int GtkEntry::char_x(int n) {
  clamp_offsets();
  if (n <= 0) return 0;
  const std::vector<int>& widths = prefixes(widget_style(*this)).widths;
  return widths[std::min(std::size_t(n), widths.size() - 1)];
}

int GtkEntry::padding() const { return xf::rounded_active() ? xf::design_pad() : 8; }

int GtkEntry::origin(const std::vector<int>& widths) const {
  const int pe = padding();
  int ox = x0 + pe;
  if (alignment > 0 && !text.empty()) {
    const long long spare = (long long)(x1 - x0) - 2 * pe - widths.back();
    if (spare > 0) ox += alignment == 1 ? int(spare >> 1) : int(spare);
  }
  return ox;
}

void GtkEntry::ensure_cursor_visible() {
  clamp_offsets();
  const long long c = char_x(cursor);
  const long long visible_width = (x1 - x0) - 2 * padding();
  long long s = scroll;
  if (c - s > visible_width) s = c - visible_width;
  if (c < s) s = c;
  if (s < 0) s = 0;
  scroll = int(s);
}

// The boundary whose x is nearest, the first of equally near ones; by binary search while the
// widths never decrease, else by looking at every boundary.
int GtkEntry::nearest_boundary(const std::vector<int>& widths, bool ascending, int x) const {
  const long long r = (long long)x + scroll - origin(widths);
  const auto distance = [&](std::size_t i) { return std::llabs(widths[i] - r); };
  if (!ascending) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < widths.size(); ++i)
      if (distance(i) < distance(best)) best = i;
    return int(best);
  }
  // The first boundary at or right of r, and the first one of the width just left of r.
  const auto right = std::lower_bound(widths.begin(), widths.end(), r,
                                      [](int w, long long value) { return w < value; });
  if (right == widths.begin()) return 0;
  const auto left = std::lower_bound(widths.begin(), right, *(right - 1));
  if (right == widths.end() ||
      distance(std::size_t(left - widths.begin())) <= distance(std::size_t(right - widths.begin())))
    return int(left - widths.begin());
  return int(right - widths.begin());
}

void GtkEntry::place_cursor(int x) {
  const Prefixes& p = prefixes(widget_style(*this));
  cursor = nearest_boundary(p.widths, p.ascending, x);
}

bool GtkEntry::on_button_press(int x, int y, int button) {
  clamp_offsets();
  if (!visible || !widget_contains(*this, x, y) || !enabled || button != 1) return false;
  has_focus = true;
  cursor_shown = true;
  place_cursor(x);
  anchor = cursor;
  if (select_on_click) {
    anchor = 0;
    cursor = int(text.size());
  }
  dragging = true;
  ensure_cursor_visible();
  return true;
}

bool GtkEntry::on_motion(int x, int) {
  clamp_offsets();
  place_cursor(x);
  ensure_cursor_visible();
  return true;
}

bool GtkEntry::delete_selection() {
  if (cursor == anchor) return false;
  const int from = std::min(cursor, anchor);
  text.erase(std::size_t(from), std::size_t(std::max(cursor, anchor) - from));
  cursor = anchor = from;
  return true;
}

// Left, Right, Home and End; false for any other key.
bool GtkEntry::move(KeySym keysym) {
  const int length = int(text.size());
  switch (keysym) {
    case XK_Left:
      if (cursor != anchor) {
        cursor = std::min(cursor, anchor);
      } else if (cursor > 0) {
        --cursor;
      }
      break;
    case XK_Right:
      if (cursor != anchor) {
        cursor = std::max(cursor, anchor);
      } else if (cursor < length) {
        ++cursor;
      }
      break;
    case XK_Home: cursor = 0; break;
    case XK_End: cursor = length; break;
    default: return false;
  }
  anchor = cursor;
  ensure_cursor_visible();
  return true;
}

void GtkEntry::insert_typed(const char* typed) {
  for (const char* p = typed; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (!printable(byte) || (digits_only && !digit(byte))) continue;
    if (max_length > 0 && int(text.size()) >= max_length) break;
    text.insert(text.begin() + cursor, with_case(char(byte), case_mode));
    ++cursor;
  }
}

bool GtkEntry::on_key(KeySym keysym, const char* typed) {
  clamp_offsets();
  if (!has_focus || !enabled) return false;
  cursor_shown = true;
  if ((keysym & ~KeySym(0x80)) == XK_Return) {
    if (on_activate) on_activate();
    return true;
  }
  if (move(keysym)) return true;
  if (!editable) return false;
  if (keysym == XK_BackSpace) {
    if (!delete_selection()) {
      if (cursor == 0) return true;
      text.erase(std::size_t(cursor) - 1, 1);
      --cursor;
    }
  } else if (keysym == XK_Delete) {
    if (!delete_selection()) {
      if (cursor == int(text.size())) return true;
      text.erase(std::size_t(cursor), 1);
    }
  } else {
    if (typed == nullptr || !printable(static_cast<unsigned char>(typed[0]))) return false;
    delete_selection();
    insert_typed(typed);
  }
  anchor = cursor;
  ensure_cursor_visible();
  if (on_change) on_change();
  return true;
}

void GtkEntry::set_text(std::string s) {
  std::string filtered;
  filtered.reserve(s.size());
  for (char c : s) {
    if (digits_only && !digit(static_cast<unsigned char>(c))) continue;
    filtered.push_back(with_case(c, case_mode));
  }
  if (max_length > 0 && filtered.size() > std::size_t(max_length))
    filtered.resize(std::size_t(max_length));
  text = std::move(filtered);
  cursor = anchor = int(text.size());
  scroll = 0;
  ensure_cursor_visible();
}
