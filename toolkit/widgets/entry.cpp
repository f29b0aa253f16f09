// The entry's measuring, placement, mouse, filters and selections; keys are in entry_keys.cpp,
// drawing in entry_draw.cpp.
#include "toolkit/widgets/entry.h"

#include <algorithm>

#include "toolkit/design.h"
#include "toolkit/widgets/text_chars.h"
#include "toolkit/widgets/text_editing.h"
#include "toolkit/widgets/text_measure.h"
#include "toolkit/widgets/widget_hit.h"

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

char with_case(char c, int case_mode) {
  if (case_mode == 1 && c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
  if (case_mode == 2 && c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
  return c;
}

}  // namespace

void GtkEntry::clamp_offsets() {
  cursor = xf::on_boundary(text, cursor);
  anchor = xf::on_boundary(text, anchor);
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
  p.chars.assign(1, 0);
  p.ascending = true;
  xf::PieceWidths piece(xf::font_advances(style.font), text, 0);
  std::size_t next_char = text.empty() ? 0 : xf::char_end(text, 0);
  while (piece.end() < text.size()) {
    piece.extend();
    p.widths.push_back(xf::saturate_width(piece.width()));
    if (piece.end() == next_char) {
      p.ascending = p.ascending && p.widths.back() >= p.widths[std::size_t(p.chars.back())];
      p.chars.push_back(int(next_char));
      if (next_char < text.size()) next_char = xf::char_end(text, next_char);
    }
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

// The character boundary whose x is nearest, the first of equally near ones; by binary search
// while the widths never decrease, else by looking at every boundary.
int GtkEntry::nearest_boundary(const Prefixes& p, int x) const {
  const long long r = (long long)x + scroll - origin(p.widths);
  const auto width_at = [&](std::size_t k) { return p.widths[std::size_t(p.chars[k])]; };
  const auto distance = [&](std::size_t k) { return std::llabs(width_at(k) - r); };
  const std::size_t count = p.chars.size();
  if (!p.ascending) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < count; ++k)
      if (distance(k) < distance(best)) best = k;
    return p.chars[best];
  }
  // The first boundary at or right of r, and the first one of the width just left of r.
  const auto first_at_least = [&](std::size_t lo, std::size_t hi, long long value) {
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (width_at(mid) < value) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  };
  const std::size_t right = first_at_least(0, count, r);
  if (right == 0) return 0;
  const std::size_t left = first_at_least(0, right, width_at(right - 1));
  if (right == count || distance(left) <= distance(right)) return p.chars[left];
  return p.chars[right];
}

void GtkEntry::place_cursor(int x) { cursor = nearest_boundary(prefixes(widget_style(*this)), x); }

bool GtkEntry::on_button_press(int x, int y, int button, unsigned state) {
  clamp_offsets();
  if (!visible || !widget_contains(*this, x, y) || !enabled) return false;
  if (button == 2) {
    if (!editable) return false;
    has_focus = true;
    cursor_shown = true;
    place_cursor(x);
    anchor = cursor;
    ensure_cursor_visible();
    selections_.request(*this, false, [this](const std::string& pasted) { paste(pasted); });
    return true;
  }
  if (button != 1) return false;
  has_focus = true;
  cursor_shown = true;
  place_cursor(x);
  if ((state & ShiftMask) == 0) anchor = cursor;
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

bool GtkEntry::on_button_release(int, int, int button) {
  if (button != 1 || !dragging) return false;
  dragging = false;
  clamp_offsets();
  offer_primary();
  return true;
}

std::string GtkEntry::selected_text() const { return xf::text_between(text, cursor, anchor); }

void GtkEntry::offer_primary() {
  if (cursor == anchor || !exports_text()) return;
  selections_.own_primary(*this, selected_text(), [this] { anchor = cursor; });
}

bool GtkEntry::delete_selection() {
  if (cursor == anchor) return false;
  const int from = std::min(cursor, anchor);
  text.erase(std::size_t(from), std::size_t(std::max(cursor, anchor) - from));
  cursor = anchor = from;
  return true;
}

// Each character that is printable and passes the digit filter goes in at the cursor, in its
// forced case, until one does not fit whole under the maximum length.
void GtkEntry::insert_filtered(const std::string& typed) {
  const std::size_t room =
      max_length > 0 ? std::size_t(std::max(0, max_length - int(text.size()))) : std::string::npos;
  std::string accepted =
      xf::fitting_chars(typed, room, [this](const std::string& t, std::size_t i) {
        return xf::printable_char(t, i) && (!digits_only || digit(t[i]));
      });
  for (char& c : accepted) c = with_case(c, case_mode);
  text.insert(std::size_t(cursor), accepted);
  cursor += int(accepted.size());
}

void GtkEntry::paste(const std::string& pasted) {
  clamp_offsets();
  if (!editable || !enabled) return;
  delete_selection();
  insert_filtered(pasted);
  anchor = cursor;
  ensure_cursor_visible();
  if (on_change) on_change();
}

void GtkEntry::set_text(std::string s) {
  std::string filtered;
  filtered.reserve(s.size());
  for (char c : s) {
    if (digits_only && !digit(c)) continue;
    filtered.push_back(with_case(c, case_mode));
  }
  if (max_length > 0 && filtered.size() > std::size_t(max_length))
    filtered.resize(xf::char_start_at(filtered, std::size_t(max_length)));
  text = std::move(filtered);
  cursor = anchor = int(text.size());
  scroll = 0;
  ensure_cursor_visible();
}
