/*
 * Works out text rows, cursor and click positions, and draws text views and entries directly from
 * the widgets' fields, storing no layout between calls. For a view, view_rows turns its geometry
 * into rules, build_rows splits the text into rows of byte offsets, and row_origin gives each row
 * its left edge; clicking and drawing share these, so they agree on positions. An entry has a
 * single line and is placed by prefix widths alone. Offsets are bytes throughout, and
 * char_boundaries lists where a row or cursor may fall without splitting a character.
 */
#include "tests/kit/widget_reference.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/cache.h"
#include "toolkit/design.h"
#include "toolkit/drawing.h"
#include "toolkit/widgets/text_chars.h"
#include "toolkit/widgets/widget_draw.h"

namespace reference {
namespace {

// `start` must not lie past the end of the text, or substr throws; a length that is too long is
// cut.
int width_of(XFontStruct* font, const std::string& text, int start, int length) {
  return xf::text_width_cached(font, text.substr(std::size_t(start), std::size_t(length)));
}

SStyle style_of(const WidgetCore& widget) {
  return widget.styles ? widget.styles->resolve(widget.style_name) : SStyle{};
}

// An ascent of 12 and a descent of 3 give rows of 19 pixels; without a font they are 16.
int row_height(const SStyle& s) { return s.font ? s.font->ascent + s.font->descent + 4 : 16; }

int bar_width(const GtkTextView& view) { return std::max(view.scrollbar_width, 0); }

// Alignment 0 starts at the padding plus the indent, 1 centres, and other values go right. With a
// width of 200, padding of 8, no bar and a row of 84 pixels, 100 are spare: centring adds 50,
// right alignment 100. A row without spare room stays at the padding.
int row_origin(GtkTextView& view, XFontStruct* font, const xf::TextRow& row) {
  int ox = view.x0 + view.pad_px();
  if (view.alignment == 0) return ox + row.indent;
  const int rw = width_of(font, view.text, row.start, row.length);
  const int sp = (view.x1 - view.x0) - 2 * view.pad_px() - bar_width(view) - rw;
  if (sp > 0) ox += view.alignment == 1 ? sp >> 1 : sp;
  return ox;
}

std::uint32_t pixel_of(const WidgetCore& w, Srgb c) {
  return xf::alloc_color_cached(w.display, w.screen, c.r, c.g, c.b);
}

}  // namespace

// The list starts with 0 even for empty text, and each further entry is the end of one character.
std::vector<int> char_boundaries(const std::string& text) {
  std::vector<int> boundaries{0};
  for (std::size_t i = 0; i < text.size(); i = xf::char_end(text, i))
    boundaries.push_back(int(xf::char_end(text, i)));
  return boundaries;
}

int prefix_width(XFontStruct* font, const std::string& text, int n) {
  if (n <= 0) return 0;
  return width_of(font, text, 0, std::min(n, int(text.size())));
}

// Splits at line feeds, which belong to no row: "ab\ncd" gives {0, 2} and {3, 2}. A trailing line
// feed adds an empty row, so the cursor has a place after it.
Rows build_rows(XFontStruct* font, const std::string& text, const xf::RowRules& rules) {
  Rows rows;
  const int size = int(text.size());
  const std::vector<int> chars = char_boundaries(text);
  // The first character boundary after offset.
  const auto next_boundary = [&](int offset) {
    // The offset must be below the text's size, since there is no later boundary to return
    // otherwise.
    return *std::upper_bound(chars.begin(), chars.end(), offset);
  };
  int begin = 0;
  while (true) {
    int end = begin;
    while (end < size && text[std::size_t(end)] != '\n') ++end;
    // With 10 pixels or less to fill, lines are left whole as if wrapping were off.
    if (!rules.wrap || rules.avail <= 10) {
      rows.push_back({begin, end - begin, 0});
    } else {
      // The head: after the leading blanks, the first of the heads the line starts with.
      int head_end = begin, indent = 0;
      int p = begin;
      while (p < end && text[std::size_t(p)] == ' ') ++p;
      // The first head that matches ends the search, even if it proves too wide to hang from. A
      // head that starts with another one must therefore come before it in the list.
      for (const std::string& head : rules.heads) {
        if (head.empty() || p + int(head.size()) > end ||
            text.compare(std::size_t(p), head.size(), head) != 0)
          continue;
        // A head, leading blanks included, that takes more than half the width gives no indent,
        // which keeps room for text in the following rows.
        if (width_of(font, text, begin, p + int(head.size()) - begin) <= rules.avail / 2) {
          head_end = p + int(head.size());
          indent = width_of(font, text, begin, head_end - begin);
        }
        break;
      }
      int s = begin;
      while (true) {
        // Only continuation rows are indented, and they have that much less room.
        const int row_indent = s == begin ? 0 : indent;
        const int avail = rules.avail - row_indent;
        const int n = end - s;
        if (n == 0 || width_of(font, text, s, n) <= avail) {
          rows.push_back({s, n, n == 0 ? 0 : row_indent});
          break;
        }
        // One character is taken whether it fits or not, so each round advances even in a very
        // narrow view.
        int r = next_boundary(s) - s;
        while (s + r < end && width_of(font, text, s, next_boundary(s + r) - s) <= avail)
          r = next_boundary(s + r) - s;
        // The row ends after its last blank, which stays in it. "one two three" with room for nine
        // equal characters gives {0, 8} and {8, 5}. In a line's first row, blanks within the head
        // do not count, so the head is not parted from its text there.
        int k = 0;
        for (int j = 1; j <= r; ++j)
          if (text[std::size_t(s + j - 1)] == ' ' && (s != begin || s + j - 1 >= head_end)) k = j;
        // A word with no usable blank is cut after the last character that fits.
        const int length = k > 0 ? k : r;
        rows.push_back({s, length, row_indent});
        s += length;
        if (s >= end) break;
      }
    }
    if (end >= size) break;
    begin = end + 1;
  }
  if (rows.empty()) rows.push_back({0, 0, 0});
  return rows;
}

// An offset where one row ends and the next starts belongs to the earlier row: with {0, 8} and {8,
// 5}, offset 8 is in row 0. Offsets past every row give the last one.
int cursor_row(const Rows& rows, int offset) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].start <= offset && offset <= rows[i].start + rows[i].length) return int(i);
  return int(rows.size()) - 1;
}

// A tie keeps the earlier boundary: with boundaries at 0 and 8 pixels, r = 4 gives the first and r
// = 5 the second.
int nearest_boundary(XFontStruct* font, const std::string& text, long long r) {
  int best = 0;
  for (int i : char_boundaries(text))
    if (std::llabs(prefix_width(font, text, i) - r) <
        std::llabs(prefix_width(font, text, best) - r))
      best = i;
  return best;
}

Rows view_rows(GtkTextView& view) {
  xf::RowRules rules;
  // Rows wrap four pixels short of the width that row_origin aligns in.
  rules.avail = (view.x1 - view.x0) - 2 * view.pad_px() - 4 - bar_width(view);
  rules.wrap = view.wrap;
  // row_origin ignores indents for the other alignments, so no heads are passed and no row is
  // narrowed for one.
  if (view.alignment == 0) rules.heads = view.hanging_heads;
  return build_rows(style_of(view).font, view.text, rules);
}

int view_click(GtkTextView& view, int x, int y) {
  const SStyle s = style_of(view);
  const Rows rows = view_rows(view);
  int index = (y - view.y0 - view.pad_px()) / row_height(s) + view.top_row;
  // A click above or below the text goes to the first or last row shown. The bounds hold only if
  // top_row is an existing row and at least one row is visible.
  index = std::clamp(index, view.top_row,
                     std::min(view.top_row + view.visible_rows(), int(rows.size())) - 1);
  const xf::TextRow& row = rows[std::size_t(index)];
  const long long ox = row_origin(view, s.font, row);
  int best = row.start;
  for (int i : char_boundaries(view.text)) {
    // Only boundaries within the clicked row compete, so a click far to the right gives the row's
    // end. Midway between two, the left one wins.
    if (i <= row.start || i > row.start + row.length) continue;
    if (std::llabs(ox + width_of(s.font, view.text, row.start, i - row.start) - x) <
        std::llabs(ox + width_of(s.font, view.text, row.start, best - row.start) - x))
      best = i;
  }
  return best;
}

// The order is the stacking: box, selection, text, cursor, then scrollbar. Text drawn before the
// selection would be covered by it.
void draw_view(GtkTextView& view) {
  if (!view.visible) return;
  const SStyle s = style_of(view);
  draw_text_box(view, s, view.enabled ? view.base_color : view.disabled_base, view.focus_color);
  const Rows rows = view_rows(view);
  const int rh = row_height(s);
  const int shown = view.visible_rows();
  const int pad = view.pad_px();
  const int bar_x1 = view.x1 - 3, bar_x0 = bar_x1 - bar_width(view);
  // The bar is dropped when it would stick out on the left or the padding leaves it no height.
  const bool bar = bar_width(view) > 0 && bar_x0 >= view.x0 && view.y1 - pad > view.y0 + pad;

  // The two ends may come in either order, and a negative anchor means no selection.
  const int from = std::min(view.cursor, view.anchor), to = std::max(view.cursor, view.anchor);
  for (int i = 0; i < shown && view.anchor >= 0 && from < to; ++i) {
    if (view.top_row + i > int(rows.size()) - 1) break;
    const xf::TextRow& row = rows[std::size_t(view.top_row + i)];
    const int end = row.start + row.length;
    // A selected line feed shows as one extra space after the row, which makes selected empty
    // lines visible. In "ab\ncd" with 1 to 4 selected, row 0 highlights "b" and that space, row 1
    // only "c".
    const bool newline = from <= end && to > end && view.text[std::size_t(end)] == '\n';
    const int a = std::max(from, row.start), b = std::min(to, end);
    if (a > b || (a == b && !newline)) continue;
    const int ox = row_origin(view, s.font, row);
    const int left = ox + width_of(s.font, view.text, row.start, a - row.start);
    int right = ox + width_of(s.font, view.text, row.start, b - row.start) +
                (newline ? width_of(s.font, " ", 0, 1) : 0);
    // The highlight stops short of the scrollbar, or of the box's right edge when there is none.
    right = std::min(right, bar ? bar_x0 - 1 : view.x1 - 3);
    if (right <= left) continue;
    XSetForeground(view.display, view.gc, pixel_of(view, view.selection_color));
    XFillRectangle(view.display, view.window, view.gc, left, view.y0 + pad + i * rh,
                   unsigned(right - left), unsigned(rh));
  }

  if (s.font) {
    XSetFont(view.display, view.gc, s.font->fid);
    XSetForeground(view.display, view.gc,
                   view.enabled ? s.text_pixel : pixel_of(view, view.disabled_text));
  }
  for (int i = 0; i < shown; ++i) {
    if (view.top_row + i > int(rows.size()) - 1) break;
    const xf::TextRow& row = rows[std::size_t(view.top_row + i)];
    if (s.font && row.length > 0)
      XDrawString(view.display, view.window, view.gc, row_origin(view, s.font, row),
                  view.y0 + pad + i * rh + s.font->ascent, view.text.data() + row.start,
                  row.length);
  }
  if (view.show_cursor && view.has_focus && view.enabled && view.cursor_shown) {
    const int c = cursor_row(rows, view.cursor);
    // A cursor scrolled out of the visible rows is not drawn.
    if (c - view.top_row >= 0 && c - view.top_row < shown) {
      const xf::TextRow& row = rows[std::size_t(c)];
      const int x = row_origin(view, s.font, row) +
                    width_of(s.font, view.text, row.start, view.cursor - row.start);
      const int y = view.y0 + pad + (c - view.top_row) * rh;
      XSetForeground(view.display, view.gc, pixel_of(view, view.cursor_color));
      XDrawLine(view.display, view.window, view.gc, x, y + 1, x, y + rh - 3);
    }
  }
  if (bar) {
    // The thumb's share of the trough is the share of the rows shown, its place that of top_row.
    const int trough = view.y1 - view.y0 - 2 * pad;
    // For a trough of 100 pixels, 40 rows and 10 shown, the thumb is 25 long and max_top is 30. At
    // top_row 15 its offset is (75 * 15 + 15) / 30 = 38, as adding half the divisor rounds 37.5
    // up.
    const int max_top = std::max(0, int(rows.size()) - shown);
    int length = max_top > 0 ? int((long long)trough * shown / int(rows.size())) : trough;
    // The minimum length keeps the thumb visible in long texts, but it never exceeds the trough.
    length = std::max(length, std::min(view.min_thumb_length, trough));
    const int travel = trough - length;
    const int offset =
        max_top > 0 ? int(((long long)travel * view.top_row + max_top / 2) / max_top) : 0;
    fill_bar(view, view.trough_color, bar_x0, view.y0 + pad, bar_x1, view.y1 - pad);
    // The thumb is narrower than the trough only where the bar is at least 8 pixels wide.
    const int inset = bar_x1 - bar_x0 >= 8 ? 2 : 0;
    if (max_top > 0)
      fill_bar(view, view.thumb_color, bar_x0 + inset, view.y0 + pad + offset, bar_x1 - inset,
               view.y0 + pad + offset + length);
  }
  XFlush(view.display);
}

// Text, selection and cursor all start from `ox` less the scroll offset, so they move together.
void draw_entry(GtkEntry& e) {
  if (!e.visible) return;
  const SStyle s = style_of(e);
  const auto char_x = [&](int n) { return prefix_width(s.font, e.text, n); };
  const int pe = xf::rounded_active() ? xf::design_pad() : 8;
  int ox = e.x0 + pe;
  // Alignment applies only to text that fits; longer text starts at the padding and relies on
  // scrolling.
  if (e.alignment > 0 && !e.text.empty()) {
    const int spare = (e.x1 - e.x0) - 2 * pe - char_x(int(e.text.size()));
    if (spare > 0) ox += e.alignment == 1 ? spare >> 1 : spare;
  }
  draw_text_box(e, s, e.enabled ? e.base_color : e.disabled_base, e.focus_color);
  if (e.anchor != e.cursor && (e.has_focus || !e.selection_needs_focus)) {
    // Both ends are held three pixels inside the box, so a selection scrolled out of view ends up
    // with no width and is skipped.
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
    // Centres the font's height: in a box 30 high with ascent 12 and descent 4, the baseline is at
    // 19 and 7 pixels stay free above and below.
    const int baseline = e.y0 + ((e.y1 - e.y0) + s.font->ascent - s.font->descent) / 2;
    XSetFont(e.display, e.gc, s.font->fid);
    if (!e.text.empty()) {
      XSetForeground(e.display, e.gc, e.enabled ? s.text_pixel : pixel_of(e, e.disabled_text));
      const std::vector<int> chars = char_boundaries(e.text);
      for (std::size_t k = 0; k + 1 < chars.size(); ++k) {
        const int i = chars[k], length = chars[k + 1] - i;
        const int kx = ox + char_x(i) - e.scroll;
        // The advance comes from the real characters even when stars are drawn, so cursor and
        // selection match in a masked entry too.
        const int cw = char_x(i + length) - char_x(i);
        const bool masked = e.password && !e.reveal;
        // A character is skipped only when it lies wholly outside the inner edges; one that is
        // partly inside is drawn in full.
        if (e.x0 + 3 < kx + cw && kx < e.x1 - 3)
          XDrawString(e.display, e.window, e.gc, kx, baseline, masked ? "*" : e.text.data() + i,
                      masked ? 1 : length);
      }
    } else if (!e.placeholder.empty()) {
      // The placeholder ignores scrolling, and since the text is empty here it also starts at the
      // left padding for every alignment.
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

namespace xf {

// Stands in the namespace of TextRow because GoogleTest finds printers by argument-dependent
// lookup.
void PrintTo(const TextRow& row, std::ostream* os) {
  *os << "{" << row.start << ", " << row.length;
  // An indent is printed only when there is one: {0, 8}, but {8, 5, indent 16}.
  if (row.indent != 0) *os << ", indent " << row.indent;
  *os << "}";
}

}  // namespace xf
