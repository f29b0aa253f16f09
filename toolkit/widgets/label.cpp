#include "toolkit/widgets/label.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "toolkit/cache.h"
#include "toolkit/drawing.h"

namespace {

// The text with mnemonic markers removed: "&&" gives "&", "&" before another byte or at the
// end gives nothing.
std::string strip_mnemonics(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  return out;
}

// factor × free space, truncated toward zero. A NaN or infinite factor acts as 0, and the
// product is held to the int range, so no factor leads to an undefined conversion.
long long aligned_offset(long long free_space, double factor) {
  if (!std::isfinite(factor)) return 0;
  const double product = static_cast<double>(free_space) * factor;
  return static_cast<long long>(std::clamp(product, double(INT_MIN), double(INT_MAX)));
}

int to_int(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// The lines cut to what the label shows: at most as many as fit in `height` (at least one), the
// last of them joined with the lines it stands for, and every line fitted to `width`. Wrapping
// broke the text at single blanks, so joining with one blank gives the text back.
void fit_lines(const SStyle& style, std::vector<std::string>& lines, long long line_height,
               long long height, int width) {
  const std::size_t fit = static_cast<std::size_t>(std::max(1LL, height / line_height));
  if (lines.size() > fit) {
    for (std::size_t i = fit; i < lines.size(); ++i) lines[fit - 1] += " " + lines[i];
    lines.resize(fit);
  }
  for (std::string& line : lines) line = xf::fit_text(style, line, width);
}

}  // namespace

std::vector<std::string> GtkLabel::wrap_lines(const SStyle& style) const {
  std::string shown = mnemonic ? strip_mnemonics(text) : text;
  if (!wrap) return {shown};
  const long long usable = static_cast<long long>(x1 - x0) - 2 * text_padding(style);
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  for (;;) {
    const std::size_t blank = shown.find(' ', start);
    const std::size_t end = blank == std::string::npos ? shown.size() : blank;
    std::string piece = shown.substr(start, end - start);
    if (line.empty()) {
      line = std::move(piece);
    } else {
      std::string candidate = line + " " + piece;
      if (text_width(style, candidate) <= usable) {
        line = std::move(candidate);
      } else {
        lines.push_back(std::move(line));
        line = std::move(piece);
      }
    }
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  lines.push_back(std::move(line));
  return lines;
}

void GtkLabel::set_text(std::string s) {
  text = std::move(s);
  sel_start = -1;
  sel_end = -1;
}

void GtkLabel::draw() {
  if (!visible) return;
  SStyle s = widget_style(*this);
  if (!enabled) use_text_colour(s, *this, disabled_text);
  std::vector<std::string> lines = wrap_lines(s);
  const int p = text_padding(s);
  const long long a = s.font ? font_height(s) + 2 : 14;
  // A line wider than the usable width starts at the left padding: it may use the right
  // padding, never more.
  if (ellipsize) fit_lines(s, lines, a, y1 - y0, (x1 - x0) - p);
  const long long top =
      y0 + aligned_offset((y1 - y0) - a * static_cast<long long>(lines.size()), valign);
  // The selection is measured on the text itself, clamped to it, and shown on a lone line only.
  const bool show_selection =
      selectable && sel_start >= 0 && sel_start < sel_end && lines.size() == 1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const long long t = top + a * static_cast<long long>(i);
    if (t + a > y1) break;
    const std::string& line = lines[i];
    const long long free_width = static_cast<long long>(x1 - x0) - 2 * p - text_width(s, line);
    const long long x = std::max<long long>(x0 + p + aligned_offset(free_width, halign), x0 + p);
    if (show_selection) {
      const std::size_t from = std::min<std::size_t>(sel_start, text.size());
      const std::size_t to = std::min<std::size_t>(sel_end, text.size());
      const int width = text_width(s, text.substr(from, to - from));
      if (width > 0) {
        const Srgb c = selection_color;
        XSetForeground(display, gc, xf::alloc_color_cached(display, screen, c.r, c.g, c.b));
        XFillRectangle(display, window, gc, to_int(x + text_width(s, text.substr(0, from))),
                       to_int(t + 1), width, static_cast<unsigned>(a - 2));
      }
    }
    if (s.font && !line.empty()) {
      XSetFont(display, gc, s.font->fid);
      XSetForeground(display, gc, s.text_pixel);
      XDrawString(display, window, gc, to_int(x), to_int(t + s.font->ascent), line.c_str(),
                  static_cast<int>(line.size()));
    }
  }
  XFlush(display);
}
