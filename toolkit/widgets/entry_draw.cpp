// Drawing the entry: box, outline, selection, the characters in view, placeholder and cursor.
#include <algorithm>
#include <string>

#include "toolkit/cache.h"
#include "toolkit/drawing.h"
#include "toolkit/widgets/entry.h"

namespace {

std::uint32_t pixel_of(const WidgetCore& widget, Srgb c) {
  return xf::alloc_color_cached(widget.display, widget.screen, c.r, c.g, c.b);
}

}  // namespace

// Each character is drawn on its own at its left edge (an asterisk in its place in password
// mode), and only where some of it falls inside the band of x0 + 3 to x1 - 3.
void GtkEntry::draw_text(const SStyle& style, const Prefixes& p, int ox, int baseline) {
  const long long band_left = (long long)x0 + 3 - ox + scroll;  // in prefix-width terms
  const long long band_right = (long long)x1 - 3 - ox + scroll;
  const auto width_at = [&](std::size_t k) { return p.widths[std::size_t(p.chars[k])]; };
  const std::size_t count = p.chars.size() - 1;  // characters
  std::size_t first = 0;
  if (p.ascending) {
    // The first character whose right edge is past the band's left edge.
    std::size_t lo = 0, hi = count;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (width_at(mid + 1) <= band_left) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    first = lo;
  }
  XSetFont(display, gc, style.font->fid);
  XSetForeground(display, gc, enabled ? style.text_pixel : pixel_of(*this, disabled_text));
  const bool masked = password && !reveal;
  for (std::size_t k = first; k < count; ++k) {
    if (width_at(k) >= band_right) {
      if (p.ascending) break;
      continue;
    }
    if (width_at(k + 1) <= band_left) continue;
    const int start = p.chars[k];
    const char* glyph = masked ? "*" : text.data() + start;
    const int length = masked ? 1 : p.chars[k + 1] - start;
    XDrawString(display, window, gc, int(ox + (long long)width_at(k) - scroll), baseline, glyph,
                length);
  }
}

void GtkEntry::draw() {
  if (!visible) return;
  clamp_offsets();
  const SStyle s = widget_style(*this);
  const Prefixes& p = prefixes(s);
  const std::vector<int>& widths = p.widths;
  const int ox = origin(widths);

  draw_text_box(*this, s, enabled ? base_color : disabled_base, focus_color);

  // The selection stays inside the band the text is drawn in, and an entry too low for it
  // shows none.
  const int selection_height = (y1 - y0) - 8;
  if (anchor != cursor && (has_focus || !selection_needs_focus) && selection_height > 0) {
    const long long from = (long long)ox + widths[std::size_t(std::min(cursor, anchor))] - scroll;
    const long long to = (long long)ox + widths[std::size_t(std::max(cursor, anchor))] - scroll;
    const long long left = std::max<long long>(from, x0 + 3);
    const long long right = std::min<long long>(to, x1 - 3);
    if (right > left) {
      XSetForeground(display, gc, pixel_of(*this, selection_color));
      XFillRectangle(display, window, gc, int(left), y0 + 4, unsigned(right - left),
                     unsigned(selection_height));
    }
  }

  if (s.font) {
    const int baseline = y0 + ((y1 - y0) + s.font->ascent - s.font->descent) / 2;
    if (!text.empty()) {
      draw_text(s, p, ox, baseline);
    } else if (!placeholder.empty()) {
      // A placeholder wider than the box ends in "..." inside it.
      const std::string shown = xf::fit_text(s, placeholder, (x1 - x0) - 2 * padding());
      XSetFont(display, gc, s.font->fid);
      XSetForeground(display, gc, pixel_of(*this, placeholder_color));
      XDrawString(display, window, gc, ox, baseline, shown.data(), int(shown.size()));
    }
  }

  if (has_focus && enabled && cursor_shown) {
    const int x = int(ox + (long long)widths[std::size_t(cursor)] - scroll);
    XSetForeground(display, gc, pixel_of(*this, cursor_color));
    XDrawLine(display, window, gc, x, y0 + 5, x, y1 - 5);
  }
  XFlush(display);
}
