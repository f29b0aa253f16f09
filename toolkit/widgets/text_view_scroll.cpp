// The text view's scrolling: the scroll bar's geometry and thumb drag, the wheel, the page keys
// and a read-only view's cursor following what is shown.
#include <algorithm>

#include "toolkit/widgets/text_chars.h"
#include "toolkit/widgets/text_view.h"

namespace {

// The bar keeps clear of the outline (the focus ring is 2 pixels wide).
constexpr int kBarInset = 3;

}  // namespace

int GtkTextView::max_top_row(const Layout& layout) const {
  return std::max(0, int(layout.rows->size()) - layout.shown);
}

// The trough runs along the right edge between the top and bottom padding. The thumb's length is
// the trough's share of the rows in view (at least min_thumb_length), and its travel maps onto
// top_row from 0 to max_top_row, rounded to the nearest pixel.
GtkTextView::ScrollBar GtkTextView::scroll_bar_for(const Layout& layout) const {
  ScrollBar bar;
  bar.x1 = x1 - kBarInset;
  bar.x0 = bar.x1 - bar_space();
  bar.y0 = y0 + pad_px();
  bar.y1 = y1 - pad_px();
  bar.shown = bar_space() > 0 && bar.x0 >= x0 && bar.y1 > bar.y0;
  if (!bar.shown) return bar;
  const long long trough = bar.y1 - bar.y0;
  const long long rows = (long long)layout.rows->size();
  const long long max_top = max_top_row(layout);
  long long length = trough;
  if (max_top > 0) length = std::clamp<long long>(trough * layout.shown / rows, 0, trough);
  length = std::max<long long>(length, std::min<long long>(min_thumb_length, trough));
  const long long travel = trough - length;
  const long long offset = max_top > 0 ? (travel * top_row + max_top / 2) / max_top : 0;
  bar.thumb_y0 = bar.y0 + int(offset);
  bar.thumb_y1 = bar.thumb_y0 + int(length);
  return bar;
}

GtkTextView::ScrollBar GtkTextView::scroll_bar() { return scroll_bar_for(prepare()); }

void GtkTextView::scroll_by(const Layout& layout, int rows) {
  top_row = std::clamp((long long)top_row + rows, 0LL, (long long)max_top_row(layout));
}

// The thumb's top follows the pointer less where it took the thumb; top_row is the row whose
// thumb place is nearest.
void GtkTextView::drag_thumb(const Layout& layout, int y) {
  const ScrollBar bar = scroll_bar_for(layout);
  const long long travel = (bar.y1 - bar.y0) - (bar.thumb_y1 - bar.thumb_y0);
  const long long max_top = max_top_row(layout);
  if (!bar.shown || travel <= 0) return;
  const long long at = std::clamp<long long>((long long)y - thumb_grab_ - bar.y0, 0, travel);
  top_row = int((at * max_top + travel / 2) / travel);
}

// A read-only view's cursor out of sight (the wheel or the bar moved the rows) comes to the
// nearest row shown, at its x, before a key moves it: the key goes on from what is shown.
void GtkTextView::follow_view(const Layout& layout) {
  const int row = xf::row_of_offset(*layout.rows, cursor);
  const int last_shown = std::min(top_row + layout.shown, int(layout.rows->size())) - 1;
  if (editable || (row >= top_row && row <= last_shown)) return;
  const long long x = cursor_x(layout, row);
  cursor = offset_at_x(layout, row < top_row ? top_row : last_shown, x);
}

// Page Up (-1) and Page Down (1): the rows move by a page, and the cursor with them, keeping its
// x and its place on the screen. Where the rows cannot move further the cursor goes to the first
// or the last row.
void GtkTextView::page(const Layout& layout, int direction) {
  const std::vector<xf::TextRow>& rows = *layout.rows;
  const int row = xf::row_of_offset(rows, cursor);
  const long long x = cursor_x(layout, row);
  const int old_top = top_row;
  scroll_by(layout, direction * layout.shown);
  int target = row + (top_row - old_top);
  if (top_row == old_top) target = direction < 0 ? 0 : int(rows.size()) - 1;
  target = std::clamp(target, 0, int(rows.size()) - 1);
  cursor = offset_at_x(layout, target, x);
  // The start of a wrapped line's later row is also the end of the row before, where the cursor
  // would show: take the first character instead.
  const xf::TextRow& r = rows[std::size_t(target)];
  const bool continued = r.start > 0 && text[std::size_t(r.start) - 1] != '\n';
  if (continued && cursor == r.start && r.length > 0)
    cursor = int(xf::char_end(text, std::size_t(r.start)));
}
