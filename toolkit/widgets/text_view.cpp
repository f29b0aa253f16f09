// The text view's rows, keys and clicks; drawing is in text_view_draw.cpp.
#include "toolkit/widgets/text_view.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/design.h"
#include "toolkit/widgets/text_measure.h"
#include "toolkit/widgets/widget_hit.h"

namespace {

int row_height_of(const SStyle& style) {
  return style.font ? style.font->ascent + style.font->descent + 4 : 16;
}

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

}  // namespace

int GtkTextView::pad_px() const {
  return xf::rounded_active() ? std::max(padding, xf::design_pad()) : padding;
}

int GtkTextView::visible_rows_for(int row_height) const {
  const int rows = ((y1 - y0) - 2 * pad_px()) / row_height;
  return rows > 0 ? rows : 1;
}

int GtkTextView::visible_rows() { return visible_rows_for(row_height_of(widget_style(*this))); }

const std::vector<xf::TextRow>& GtkTextView::rows_for(const SStyle& style) {
  const int avail = (x1 - x0) - 2 * pad_px() - 4;
  const Font fid = style.font ? style.font->fid : 0;
  const int font_width = style.font ? style.font->max_bounds.width : 0;
  RowCache& c = cache_;
  const bool same_layout = c.built && c.avail == avail && c.font == style.font && c.fid == fid &&
                           c.font_width == font_width && c.wrap == wrap;
  if (same_layout && c.text == text) return c.rows;
  // An edit changes a few lines: only those are built again.
  if (same_layout) {
    xf::update_text_rows(xf::font_advances(style.font), c.text, text, avail, wrap, c.rows);
    c.text = text;
  } else {
    xf::build_text_rows(xf::font_advances(style.font), text, avail, wrap, c.rows);
    c.built = true;
    c.text = text;
    c.avail = avail;
    c.font = style.font;
    c.fid = fid;
    c.font_width = font_width;
    c.wrap = wrap;
  }
  return c.rows;
}

GtkTextView::Layout GtkTextView::prepare() {
  Layout layout;
  layout.style = widget_style(*this);
  layout.row_height = row_height_of(layout.style);
  cursor = std::clamp(cursor, 0, int(text.size()));
  layout.rows = &rows_for(layout.style);
  top_row = std::clamp(top_row, 0, int(layout.rows->size()) - 1);
  return layout;
}

void GtkTextView::build_lines(std::vector<std::pair<int, int>>& rows) { rows = *prepare().rows; }

void GtkTextView::ensure_cursor_visible_in(const Layout& layout) {
  const int row = xf::row_of_offset(*layout.rows, cursor);
  const int shown = visible_rows_for(layout.row_height);
  if (row < top_row) top_row = row;
  if (row >= top_row + shown) top_row = row - shown + 1;
}

void GtkTextView::ensure_cursor_visible() { ensure_cursor_visible_in(prepare()); }

void GtkTextView::set_text(std::string s) {
  if (max_length > 0 && s.size() > std::size_t(max_length)) s.resize(std::size_t(max_length));
  text = std::move(s);
  cursor = 0;
  top_row = 0;
}

int GtkTextView::row_origin(const SStyle& style, const xf::TextRow& row) {
  int ox = x0 + pad_px();
  if (alignment == 0) return ox;
  const int width = xf::saturate_width(
      xf::piece_width(xf::font_advances(style.font), text, row.first, row.first + row.second));
  const int spare = (x1 - x0) - 2 * pad_px() - width;
  if (spare > 0) ox += alignment == 1 ? spare >> 1 : spare;
  return ox;
}

bool GtkTextView::on_button_press(int x, int y, int button) {
  const Layout layout = prepare();
  if (!visible || !widget_contains(*this, x, y) || !enabled || button != 1) return false;
  has_focus = true;
  cursor_shown = true;
  const std::vector<xf::TextRow>& rows = *layout.rows;
  int index = (y - y0 - pad_px()) / layout.row_height + top_row;
  index = std::clamp(index, 0, int(rows.size()) - 1);
  const xf::TextRow& row = rows[std::size_t(index)];
  // The boundary nearest to x, the first of equally near ones.
  const long long ox = row_origin(layout.style, row);
  xf::PieceWidths piece(xf::font_advances(layout.style.font), text, std::size_t(row.first));
  int best = 0;
  long long best_distance = std::llabs(ox - x);
  for (int i = 1; i <= row.second; ++i) {
    piece.extend();
    const long long distance = std::llabs(ox + xf::saturate_width(piece.width()) - x);
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  cursor = row.first + best;
  return true;
}

bool GtkTextView::move_cursor(KeySym keysym, const Layout& layout) {
  const int length = int(text.size());
  const int shown = visible_rows_for(layout.row_height);
  switch (keysym) {
    case XK_Left:
      if (cursor > 0) --cursor;
      break;
    case XK_Right:
      if (cursor < length) ++cursor;
      break;
    case XK_Home: cursor = line_start(text, cursor); break;
    case XK_End: cursor = line_end(text, cursor); break;
    case XK_Up: {
      const int start = line_start(text, cursor);
      if (start == 0) return true;  // the first line: nothing to do, no scrolling
      const int above = line_start(text, start - 1);
      cursor = std::min(above + (cursor - start), start - 1);
      break;
    }
    case XK_Down: {
      const int end = line_end(text, cursor);
      if (end == length) return true;  // the last line
      const int below = end + 1;
      cursor = std::min(below + (cursor - line_start(text, cursor)), line_end(text, below));
      break;
    }
    case XK_Page_Up: top_row = std::max(0, top_row - shown); return true;
    case XK_Page_Down:
      top_row = std::min(top_row + shown, std::max(0, int(layout.rows->size()) - shown));
      return true;
    default: return false;
  }
  ensure_cursor_visible_in(layout);
  return true;
}

void GtkTextView::insert_byte(char byte) {
  text.insert(text.begin() + cursor, byte);
  ++cursor;
}

bool GtkTextView::edit(KeySym keysym, const char* typed) {
  const bool full = max_length > 0 && int(text.size()) >= max_length;
  if (is_return(keysym) || keysym == XK_Tab) {
    const bool accepted = keysym == XK_Tab ? accepts_tab : accepts_return;
    if (!accepted) return false;
    if (full) return true;
    insert_byte(keysym == XK_Tab ? '\t' : '\n');
    ensure_cursor_visible();
  } else if (keysym == XK_BackSpace) {
    if (cursor == 0) return true;
    text.erase(std::size_t(cursor) - 1, 1);
    --cursor;
    ensure_cursor_visible();
  } else if (keysym == XK_Delete) {
    if (cursor == int(text.size())) return true;
    text.erase(std::size_t(cursor), 1);
  } else {
    const auto printable = [](unsigned char c) { return c >= 32 && c <= 126; };
    if (typed == nullptr || !printable(static_cast<unsigned char>(typed[0]))) return false;
    for (const char* p = typed; *p != '\0'; ++p) {
      if (!printable(static_cast<unsigned char>(*p))) continue;
      if (max_length > 0 && int(text.size()) >= max_length) break;
      insert_byte(*p);
    }
    ensure_cursor_visible();
  }
  if (on_change) on_change();
  return true;
}

bool GtkTextView::on_key(KeySym keysym, const char* typed) {
  const Layout layout = prepare();
  if (!has_focus || !enabled) return false;
  cursor_shown = true;
  if (move_cursor(keysym, layout)) return true;
  if (!editable) return false;
  return edit(keysym, typed);
}
