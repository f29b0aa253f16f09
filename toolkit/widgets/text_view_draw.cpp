// Drawing the text view: only the rows in view are drawn, from the rows kept between draws,
// over the selection's bands, with the scroll bar last.
#include <algorithm>

#include "toolkit/cache.h"
#include "toolkit/drawing.h"
#include "toolkit/widgets/text_measure.h"
#include "toolkit/widgets/text_view.h"

namespace {

std::uint32_t pixel_of(const WidgetCore& widget, Srgb c) {
  return xf::alloc_color_cached(widget.display, widget.screen, c.r, c.g, c.b);
}

}  // namespace

// One band a row shown, behind the selected characters; a selected newline adds a blank's
// width after the row. The bands stay left of the scroll bar.
void GtkTextView::draw_selection(const Layout& layout) {
  if (!has_selection()) return;
  const int from = std::min(cursor, anchor), to = std::max(cursor, anchor);
  const std::vector<xf::TextRow>& rows = *layout.rows;
  xf::FontAdvances& advances = xf::font_advances(layout.style.font);
  const int newline_width = xf::saturate_width(xf::piece_width(advances, " ", 0, 1));
  const ScrollBar bar = scroll_bar_for(layout);
  const long long right_limit = bar.shown ? bar.x0 - 1 : x1 - 3;
  XSetForeground(display, gc, pixel_of(*this, selection_color));
  for (int i = 0; i < layout.shown && top_row + i < int(rows.size()); ++i) {
    const xf::TextRow& row = rows[std::size_t(top_row + i)];
    const int row_end = row.start + row.length;
    const bool newline = from <= row_end && to > row_end && std::size_t(row_end) < text.size() &&
                         text[std::size_t(row_end)] == '\n';
    const int a = std::max(from, row.start), b = std::min(to, row_end);
    if (a > b || (a == b && !newline)) continue;
    const long long ox = row_origin(layout.style, row);
    const long long left = ox + xf::piece_width(advances, text, std::size_t(row.start), a);
    long long right = ox + xf::piece_width(advances, text, std::size_t(row.start), b);
    if (newline) right += newline_width;
    right = std::min(right, right_limit);
    if (right <= left) continue;
    XFillRectangle(display, window, gc, int(left), y0 + pad_px() + i * layout.row_height,
                   unsigned(right - left), unsigned(layout.row_height));
  }
}

void GtkTextView::draw_scroll_bar(const Layout& layout) {
  const ScrollBar bar = scroll_bar_for(layout);
  if (!bar.shown) return;
  fill_bar(*this, trough_color, bar.x0, bar.y0, bar.x1, bar.y1);
  // With every row in view there is nothing to move: the trough alone says so.
  if (max_top_row(layout) == 0) return;
  const int inset = bar.x1 - bar.x0 >= 8 ? 2 : 0;
  fill_bar(*this, dragging_thumb_ ? thumb_drag_color : thumb_color, bar.x0 + inset, bar.thumb_y0,
           bar.x1 - inset, bar.thumb_y1);
}

void GtkTextView::draw() {
  if (!visible) return;
  const Layout layout = prepare();
  const SStyle& s = layout.style;

  draw_text_box(*this, s, enabled ? base_color : disabled_base, focus_color);
  draw_selection(layout);

  const std::vector<xf::TextRow>& rows = *layout.rows;
  const int pad = pad_px();
  if (s.font) {
    XSetFont(display, gc, s.font->fid);
    XSetForeground(display, gc, enabled ? s.text_pixel : pixel_of(*this, disabled_text));
    for (int i = 0; i < layout.shown && top_row + i < int(rows.size()); ++i) {
      const xf::TextRow& row = rows[std::size_t(top_row + i)];
      if (row.length == 0) continue;
      XDrawString(display, window, gc, row_origin(s, row),
                  y0 + pad + i * layout.row_height + s.font->ascent, text.data() + row.start,
                  row.length);
    }
  }

  // The cursor only while its row is in view: the wheel and the bar scroll without moving it.
  if (show_cursor && has_focus && enabled && cursor_shown) {
    const int row_index = xf::row_of_offset(rows, cursor);
    const int in_view = row_index - top_row;
    if (in_view >= 0 && in_view < layout.shown) {
      const int x = int(cursor_x(layout, row_index));
      const int y = y0 + pad + in_view * layout.row_height;
      XSetForeground(display, gc, pixel_of(*this, cursor_color));
      XDrawLine(display, window, gc, x, y + 1, x, y + layout.row_height - 3);
    }
  }
  draw_scroll_bar(layout);
  XFlush(display);
}
