#include "tests/kit/widget_reference.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/cache.h"
#include "toolkit/design.h"
#include "toolkit/drawing.h"

namespace reference {
namespace {

int width_of(XFontStruct* font, const std::string& text, int start, int length) {
  return xf::text_width_cached(font, text.substr(std::size_t(start), std::size_t(length)));
}

SStyle style_of(const WidgetCore& widget) {
  return widget.styles ? widget.styles->resolve(widget.style_name) : SStyle{};
}

int row_height(const SStyle& s) { return s.font ? s.font->ascent + s.font->descent + 4 : 16; }

int row_origin(GtkTextView& view, XFontStruct* font, const std::pair<int, int>& row) {
  int ox = view.x0 + view.pad_px();
  const int rw = width_of(font, view.text, row.first, row.second);
  const int sp = (view.x1 - view.x0) - 2 * view.pad_px() - rw;
  if (view.alignment != 0 && sp > 0) ox += view.alignment == 1 ? sp >> 1 : sp;
  return ox;
}

std::uint32_t pixel_of(const WidgetCore& w, Srgb c) {
  return xf::alloc_color_cached(w.display, w.screen, c.r, c.g, c.b);
}

// Box, then the focus ring or the plain outline, as both widgets draw them.
void draw_box(const WidgetCore& w, const SStyle& s, Srgb fill, Srgb focus_color) {
  SStyle base = s;
  base.bg_color = fill;
  base.bg_pixel = pixel_of(w, fill);
  base.valid = true;
  xf::fill_rounded_rect(w.display, w.window, w.gc, base, w.x0, w.y0, w.x1, w.y1);
  if (w.has_focus) {
    SStyle ring = s;
    ring.border_color = focus_color;
    ring.border_pixel = pixel_of(w, focus_color);
    ring.valid = true;
    ring.line_width = 2;
    xf::draw_rounded_outline(w.display, w.window, w.gc, ring, w.x0, w.y0, w.x1, w.y1);
  } else {
    xf::draw_rounded_outline(w.display, w.window, w.gc, s, w.x0, w.y0, w.x1, w.y1);
  }
}

}  // namespace

int prefix_width(XFontStruct* font, const std::string& text, int n) {
  if (n <= 0) return 0;
  return width_of(font, text, 0, std::min(n, int(text.size())));
}

Rows build_rows(XFontStruct* font, const std::string& text, int avail, bool wrap) {
  Rows rows;
  const int size = int(text.size());
  int begin = 0;
  while (true) {
    int end = begin;
    while (end < size && text[std::size_t(end)] != '\n') ++end;
    if (!wrap || avail <= 10) {
      rows.emplace_back(begin, end - begin);
    } else {
      int s = begin;
      while (true) {
        const int n = end - s;
        if (width_of(font, text, s, n) <= avail) {
          rows.emplace_back(s, n);
          break;
        }
        int r = 1;
        while (r < n && width_of(font, text, s, r + 1) <= avail) ++r;
        int k = 0;
        for (int j = 1; j <= r; ++j)
          if (text[std::size_t(s + j - 1)] == ' ') k = j;
        const int length = k > 0 ? k : r;
        rows.emplace_back(s, length);
        s += length;
        if (s >= end) break;
      }
    }
    if (end >= size) break;
    begin = end + 1;
  }
  if (rows.empty()) rows.emplace_back(0, 0);
  return rows;
}

int cursor_row(const Rows& rows, int offset) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first <= offset && offset <= rows[i].first + rows[i].second) return int(i);
  return int(rows.size()) - 1;
}

int nearest_boundary(XFontStruct* font, const std::string& text, long long r) {
  int best = 0;
  for (int i = 1; i <= int(text.size()); ++i)
    if (std::llabs(prefix_width(font, text, i) - r) <
        std::llabs(prefix_width(font, text, best) - r))
      best = i;
  return best;
}

Rows view_rows(GtkTextView& view) {
  const int avail = (view.x1 - view.x0) - 2 * view.pad_px() - 4;
  return build_rows(style_of(view).font, view.text, avail, view.wrap);
}

int view_click(GtkTextView& view, int x, int y) {
  const SStyle s = style_of(view);
  const Rows rows = view_rows(view);
  int index = (y - view.y0 - view.pad_px()) / row_height(s) + view.top_row;
  index = std::clamp(index, 0, int(rows.size()) - 1);
  const auto& row = rows[std::size_t(index)];
  const long long ox = row_origin(view, s.font, row);
  int best = 0;
  for (int i = 1; i <= row.second; ++i)
    if (std::llabs(ox + width_of(s.font, view.text, row.first, i) - x) <
        std::llabs(ox + width_of(s.font, view.text, row.first, best) - x))
      best = i;
  return row.first + best;
}

void draw_view(GtkTextView& view) {
  if (!view.visible) return;
  const SStyle s = style_of(view);
  draw_box(view, s, view.enabled ? view.base_color : view.disabled_base, view.focus_color);
  const Rows rows = view_rows(view);
  const int rh = row_height(s);
  const int shown = view.visible_rows();
  const int pad = view.pad_px();
  if (s.font) {
    XSetFont(view.display, view.gc, s.font->fid);
    XSetForeground(view.display, view.gc,
                   view.enabled ? s.text_pixel : pixel_of(view, view.disabled_text));
  }
  for (int i = 0; i < shown; ++i) {
    if (view.top_row + i > int(rows.size()) - 1) break;
    const auto& row = rows[std::size_t(view.top_row + i)];
    if (s.font && row.second > 0)
      XDrawString(view.display, view.window, view.gc, row_origin(view, s.font, row),
                  view.y0 + pad + i * rh + s.font->ascent, view.text.data() + row.first,
                  row.second);
  }
  if (view.show_cursor && view.has_focus && view.enabled && view.cursor_shown) {
    const int c = cursor_row(rows, view.cursor);
    if (c - view.top_row >= 0 && c - view.top_row < shown) {
      const auto& row = rows[std::size_t(c)];
      const int x = row_origin(view, s.font, row) +
                    width_of(s.font, view.text, row.first, view.cursor - row.first);
      const int y = view.y0 + pad + (c - view.top_row) * rh;
      XSetForeground(view.display, view.gc, pixel_of(view, view.cursor_color));
      XDrawLine(view.display, view.window, view.gc, x, y + 1, x, y + rh - 3);
    }
  }
  XFlush(view.display);
}

void draw_entry(GtkEntry& e) {
  if (!e.visible) return;
  const SStyle s = style_of(e);
  const auto char_x = [&](int n) { return prefix_width(s.font, e.text, n); };
  const int pe = xf::rounded_active() ? xf::design_pad() : 8;
  int ox = e.x0 + pe;
  if (e.alignment > 0 && !e.text.empty()) {
    const int spare = (e.x1 - e.x0) - 2 * pe - char_x(int(e.text.size()));
    if (spare > 0) ox += e.alignment == 1 ? spare >> 1 : spare;
  }
  draw_box(e, s, e.enabled ? e.base_color : e.disabled_base, e.focus_color);
  if (e.anchor != e.cursor && (e.has_focus || !e.selection_needs_focus)) {
    const int left = std::max(ox + char_x(std::min(e.cursor, e.anchor)) - e.scroll, e.x0 + 3);
    const int right = std::min(ox + char_x(std::max(e.cursor, e.anchor)) - e.scroll, e.x1 - 3);
    const int height = (e.y1 - e.y0) - 8;
    if (right > left && height > 0) {
      XSetForeground(e.display, e.gc, pixel_of(e, e.selection_color));
      XFillRectangle(e.display, e.window, e.gc, left, e.y0 + 4, unsigned(right - left),
                     unsigned(height));
    }
  }
  if (s.font) {
    const int baseline = e.y0 + ((e.y1 - e.y0) + s.font->ascent - s.font->descent) / 2;
    XSetFont(e.display, e.gc, s.font->fid);
    if (!e.text.empty()) {
      XSetForeground(e.display, e.gc, e.enabled ? s.text_pixel : pixel_of(e, e.disabled_text));
      for (int i = 0; i < int(e.text.size()); ++i) {
        const int kx = ox + char_x(i) - e.scroll;
        const int cw = char_x(i + 1) - char_x(i);
        if (e.x0 + 3 < kx + cw && kx < e.x1 - 3)
          XDrawString(e.display, e.window, e.gc, kx, baseline,
                      e.password && !e.reveal ? "*" : e.text.data() + i, 1);
      }
    } else if (!e.placeholder.empty()) {
      XSetForeground(e.display, e.gc, pixel_of(e, e.placeholder_color));
      XDrawString(e.display, e.window, e.gc, ox, baseline, e.placeholder.data(),
                  int(e.placeholder.size()));
    }
  }
  if (e.has_focus && e.enabled && e.cursor_shown) {
    const int x = ox + char_x(e.cursor) - e.scroll;
    XSetForeground(e.display, e.gc, pixel_of(e, e.cursor_color));
    XDrawLine(e.display, e.window, e.gc, x, e.y0 + 5, x, e.y1 - 5);
  }
  XFlush(e.display);
}

}  // namespace reference
