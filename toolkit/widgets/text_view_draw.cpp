// Drawing the text view: only the rows in view are drawn, from the rows kept between draws.
#include "toolkit/cache.h"
#include "toolkit/drawing.h"
#include "toolkit/widgets/text_measure.h"
#include "toolkit/widgets/text_view.h"

void GtkTextView::draw() {
  if (!visible) return;
  const Layout layout = prepare();
  const SStyle& s = layout.style;

  SStyle base = s;
  const Srgb fill = enabled ? base_color : disabled_base;
  base.bg_color = fill;
  base.bg_pixel = xf::alloc_color_cached(display, screen, fill.r, fill.g, fill.b);
  base.valid = true;
  xf::fill_rounded_rect(display, window, gc, base, x0, y0, x1, y1);
  if (has_focus) {
    SStyle ring = s;
    ring.border_color = focus_color;
    ring.border_pixel =
        xf::alloc_color_cached(display, screen, focus_color.r, focus_color.g, focus_color.b);
    ring.valid = true;
    ring.line_width = 2;
    xf::draw_rounded_outline(display, window, gc, ring, x0, y0, x1, y1);
  } else {
    xf::draw_rounded_outline(display, window, gc, s, x0, y0, x1, y1);
  }

  const std::vector<xf::TextRow>& rows = *layout.rows;
  const int shown = visible_rows_for(layout.row_height);
  const int pad = pad_px();
  if (s.font) {
    const std::uint32_t text_pixel = enabled
                                         ? s.text_pixel
                                         : xf::alloc_color_cached(display, screen, disabled_text.r,
                                                                  disabled_text.g, disabled_text.b);
    XSetFont(display, gc, s.font->fid);
    XSetForeground(display, gc, text_pixel);
    for (int i = 0; i < shown && top_row + i < int(rows.size()); ++i) {
      const xf::TextRow& row = rows[std::size_t(top_row + i)];
      if (row.second == 0) continue;
      XDrawString(display, window, gc, row_origin(s, row),
                  y0 + pad + i * layout.row_height + s.font->ascent, text.data() + row.first,
                  row.second);
    }
  }

  // The cursor only while its row is in view: the page keys scroll without moving it.
  if (show_cursor && has_focus && enabled && cursor_shown) {
    const int row_index = xf::row_of_offset(rows, cursor);
    const int in_view = row_index - top_row;
    if (in_view >= 0 && in_view < shown) {
      const xf::TextRow& row = rows[std::size_t(row_index)];
      const int x = row_origin(s, row) + xf::saturate_width(xf::piece_width(
                                             xf::font_advances(s.font), text,
                                             std::size_t(row.first), std::size_t(cursor)));
      const int y = y0 + pad + in_view * layout.row_height;
      XSetForeground(
          display, gc,
          xf::alloc_color_cached(display, screen, cursor_color.r, cursor_color.g, cursor_color.b));
      XDrawLine(display, window, gc, x, y + 1, x, y + layout.row_height - 3);
    }
  }
  XFlush(display);
}
