// The text view's rows, layout, mouse and selection; scrolling is in text_view_scroll.cpp, keys
// in text_view_keys.cpp, drawing in text_view_draw.cpp.
#include "toolkit/widgets/text_view.h"

#include <algorithm>

#include "toolkit/design.h"
#include "toolkit/widgets/text_chars.h"
#include "toolkit/widgets/text_editing.h"
#include "toolkit/widgets/text_measure.h"
#include "toolkit/widgets/widget_hit.h"

namespace {

// An ascent of 11 and a descent of 3 give rows of 18 pixels. The result divides heights in
// visible_rows_for and row_at_y, so it must not be zero.
int row_height_of(const SStyle& style) {
  return style.font ? style.font->ascent + style.font->descent + 4 : 16;
}

}  // namespace

int GtkTextView::pad_px() const {
  return xf::rounded_active() ? std::max(padding, xf::design_pad()) : padding;
}

// Counts whole rows only: 100 pixels high with padding 4 and rows of 18 gives 92 / 18 = 5. The
// minimum of one keeps the range in shown_row_at_y from being empty in a very low view.
int GtkTextView::visible_rows_for(int row_height) const {
  const int rows = ((y1 - y0) - 2 * pad_px()) / row_height;
  return rows > 0 ? rows : 1;
}

int GtkTextView::visible_rows() { return visible_rows_for(row_height_of(widget_style(*this))); }

// The width the scroll bar takes from the text.
int GtkTextView::bar_space() const { return std::max(scrollbar_width, 0); }

// Returns a reference into the cache, whose contents change at the next call after an edit or a
// change of layout. The text is compared on every call, so code that changes it need not
// invalidate anything.
const std::vector<xf::TextRow>& GtkTextView::rows_for(const SStyle& style) {
  xf::RowRules rules;
  // A view 200 wide with padding 4 and a bar of 12 leaves 200 - 8 - 4 - 12 = 176 pixels.
  rules.avail = (x1 - x0) - 2 * pad_px() - 4 - bar_space();
  rules.wrap = wrap;
  // Heads are passed only for alignment 0, the one case in which row_origin applies a row's
  // indent.
  if (alignment == 0) rules.heads = hanging_heads;
  const Font fid = style.font ? style.font->fid : 0;
  const int font_width = style.font ? style.font->max_bounds.width : 0;
  RowCache& c = cache_;
  // The font pointer alone could match a different font loaded later at the same address, so the
  // id and maximum width are compared too.
  const bool same_layout = c.built && c.rules == rules && c.font == style.font && c.fid == fid &&
                           c.font_width == font_width;
  if (same_layout && c.text == text) return c.rows;
  // An edit changes a few lines: only those are built again.
  if (same_layout) {
    // Needs the text the cached rows were built for, so c.text is overwritten only afterwards.
    xf::update_text_rows(xf::font_advances(style.font), c.text, text, rules, c.rows);
    c.text = text;
  } else {
    xf::build_text_rows(xf::font_advances(style.font), text, rules, c.rows);
    c.built = true;
    c.text = text;
    c.rules = std::move(rules);
    c.font = style.font;
    c.fid = fid;
    c.font_width = font_width;
  }
  return c.rows;
}

// Brings cursor, anchor and top_row back into range for the current text, then gathers what the
// handlers measure with. The layout points at the cached rows, so after a change to the text it
// has to be prepared again. There is at least one row, which keeps the clamp's bounds in order.
GtkTextView::Layout GtkTextView::prepare() {
  Layout layout;
  layout.style = widget_style(*this);
  layout.row_height = row_height_of(layout.style);
  layout.shown = visible_rows_for(layout.row_height);
  cursor = xf::on_boundary(text, cursor);
  anchor = anchor < 0 ? -1 : xf::on_boundary(text, anchor);
  layout.rows = &rows_for(layout.style);
  top_row = std::clamp(top_row, 0, int(layout.rows->size()) - 1);
  return layout;
}

void GtkTextView::build_lines(std::vector<std::pair<int, int>>& rows) {
  rows.clear();
  for (const xf::TextRow& row : *prepare().rows) rows.emplace_back(row.start, row.length);
}

// Scrolls no further than needed: with top_row 0 and 5 rows shown, a cursor on row 7 gives top_row
// 3, making it the last row shown.
void GtkTextView::ensure_cursor_visible_in(const Layout& layout) {
  const int row = xf::row_of_offset(*layout.rows, cursor);
  if (row < top_row) top_row = row;
  if (row >= top_row + layout.shown) top_row = row - layout.shown + 1;
}

void GtkTextView::ensure_cursor_visible() { ensure_cursor_visible_in(prepare()); }

void GtkTextView::set_text(std::string s) {
  // A max_length of zero or less means no limit. The cut goes through char_start_at so that it
  // does not split a character.
  if (max_length > 0 && s.size() > std::size_t(max_length))
    s.resize(xf::char_start_at(s, std::size_t(max_length)));
  text = std::move(s);
  cursor = 0;
  anchor = -1;
  top_row = 0;
}

int GtkTextView::row_origin(const SStyle& style, const xf::TextRow& row) {
  int ox = x0 + pad_px();
  if (alignment == 0) return ox + row.indent;
  const int width = xf::saturate_width(
      xf::piece_width(xf::font_advances(style.font), text, row.start, row.start + row.length));
  // With 80 pixels to spare, alignment 1 shifts the row by 40 and other nonzero values by 80. A
  // row wider than the space starts at the left padding.
  const int spare = (x1 - x0) - 2 * pad_px() - bar_space() - width;
  if (spare > 0) ox += alignment == 1 ? spare >> 1 : spare;
  return ox;
}

// The x of the cursor, on the given row.
long long GtkTextView::cursor_x(const Layout& layout, int row) {
  const xf::TextRow& r = (*layout.rows)[std::size_t(row)];
  // A cursor outside the row is measured at the nearer end: for a row covering 10 to 15, a cursor
  // at 20 counts as 15.
  const std::size_t to = std::clamp<std::size_t>(std::size_t(cursor), std::size_t(r.start),
                                                 std::size_t(r.start + r.length));
  return row_origin(layout.style, r) +
         xf::piece_width(xf::font_advances(layout.style.font), text, std::size_t(r.start), to);
}

// The character boundary of the row nearest to x, the first of equally near ones.
int GtkTextView::offset_at_x(const Layout& layout, int row, long long x) {
  const xf::TextRow& r = (*layout.rows)[std::size_t(row)];
  const long long ox = row_origin(layout.style, r);
  const std::size_t end = std::size_t(r.start + r.length);
  xf::PieceWidths piece(xf::font_advances(layout.style.font), text, std::size_t(r.start));
  std::size_t best = piece.end();
  long long best_distance = std::llabs(ox - x);
  while (piece.end() < end) {
    const std::size_t next = xf::char_end(text, piece.end());
    while (piece.end() < next) piece.extend();
    const long long distance = std::llabs(ox + xf::saturate_width(piece.width()) - x);
    // Strictly less keeps the earlier boundary on a tie: with the origin at 10 and a first
    // character 8 wide, x = 14 is 4 from both and yields the row's start.
    if (distance < best_distance) {
      best = next;
      best_distance = distance;
    }
  }
  return int(best);
}

// The row under y, rows above and below the view included, within the rows.
int GtkTextView::row_at_y(const Layout& layout, int y) const {
  const long long from_top = (long long)y - y0 - pad_px();
  long long index = from_top / layout.row_height;
  // Division truncates toward zero, so with rows of 18 a from_top of -1 gives 0 and is lowered to
  // -1, while -18 already gives -1. Without this, the row just above the view would count as the
  // first one shown.
  if (from_top < 0 && from_top % layout.row_height != 0) --index;
  return int(std::clamp<long long>(index + top_row, 0, (long long)layout.rows->size() - 1));
}

// A press in the padding above or below the rows counts for the nearest row shown, so that the
// cursor never lands out of sight; top_row does not change.
int GtkTextView::shown_row_at_y(const Layout& layout, int y) const {
  // prepare keeps top_row below the row count and shown is at least 1, so last_shown is never less
  // than top_row.
  const int last_shown = std::min(top_row + layout.shown, int(layout.rows->size())) - 1;
  return std::clamp(row_at_y(layout, y), top_row, last_shown);
}

bool GtkTextView::on_button_press(int x, int y, int button, unsigned state) {
  const Layout layout = prepare();
  if (!visible || !widget_contains(*this, x, y) || !enabled) return false;
  // The wheel scrolls by three rows and leaves focus and cursor alone.
  if (button == 4 || button == 5) {
    scroll_by(layout, button == 4 ? -3 : 3);
    return true;
  }
  if (button == 2) {
    if (!editable) return false;
    has_focus = true;
    cursor_shown = true;
    cursor = offset_at_x(layout, shown_row_at_y(layout, y), x);
    // Dropping the anchor means there is no selection left for the paste to replace. The text
    // comes later, inside text_selection_event, and goes through paste with the cursor as it is by
    // then.
    anchor = -1;
    selections_.request(*this, false, [this](const std::string& pasted) { paste(pasted); });
    return true;
  }
  if (button != 1) return false;
  has_focus = true;
  cursor_shown = true;
  const ScrollBar bar = scroll_bar_for(layout);
  if (bar.shown && x >= bar.x0 && x < bar.x1 && y >= bar.y0 && y < bar.y1) {
    if (y < bar.thumb_y0) {
      scroll_by(layout, -layout.shown);
    } else if (y >= bar.thumb_y1) {
      scroll_by(layout, layout.shown);
    } else {
      // Sets dragging as well, because on_button_release ignores a release without it. The grab
      // offset records where inside the thumb the pointer took hold.
      dragging = dragging_thumb_ = true;
      thumb_grab_ = y - bar.thumb_y0;
    }
    return true;
  }
  const int at = offset_at_x(layout, shown_row_at_y(layout, y), x);
  // Shift extends the selection from its anchor, or from the cursor when there is none.
  if ((state & ShiftMask) == 0) {
    anchor = at;
  } else if (anchor < 0) {
    // Must read the cursor before it moves: with the cursor at 5 and no anchor, a shift press at
    // 12 selects 5 to 12.
    anchor = cursor;
  }
  cursor = at;
  dragging = true;
  dragging_thumb_ = false;
  return true;
}

bool GtkTextView::on_motion(int x, int y) {
  const Layout layout = prepare();
  if (dragging_thumb_) {
    drag_thumb(layout, y);
    return true;
  }
  // Uses row_at_y rather than shown_row_at_y, so dragging past the top or bottom reaches hidden
  // rows and the next call scrolls them into view.
  cursor = offset_at_x(layout, row_at_y(layout, y), x);
  ensure_cursor_visible_in(layout);
  return true;
}

bool GtkTextView::on_button_release(int, int, int button) {
  if (button != 1 || !dragging) return false;
  prepare();
  dragging = false;
  if (dragging_thumb_) {
    dragging_thumb_ = false;
    return true;
  }
  // A plain click leaves anchor equal to cursor; resetting it to -1 keeps later cursor moves from
  // growing a selection out of it.
  if (!has_selection()) anchor = -1;
  offer_primary();
  return true;
}

std::string GtkTextView::selected_text() const {
  if (anchor < 0) return "";
  return xf::text_between(text, cursor, anchor);
}

void GtkTextView::offer_primary() {
  if (!has_selection()) return;
  // Losing PRIMARY drops the highlight but keeps the cursor. Offering again from this view does
  // not run the callback, so an extended selection keeps its anchor.
  selections_.own_primary(*this, selected_text(), [this] { anchor = -1; });
}
