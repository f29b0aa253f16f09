/*
 * Supplies the colours, text measures and box drawing that widgets such as the text view are built
 * on. The colour choosers read the active theme afresh on every call and use the caller's fallback
 * when there is none, so a changed theme shows only where they are called again. Drawing goes
 * through the widget's own display, window and GC, with pixels from the colour cache. Fills leave
 * their colour in the shared GC, so a caller sets its foreground again before drawing anything
 * else.
 */
#include "toolkit/widgets/widget_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "toolkit/cache.h"
#include "toolkit/design.h"
#include "toolkit/drawing.h"
#include "toolkit/window_look.h"

Srgb theme_colour_or(OvRgb OvTheme::*field, Srgb fallback) {
  const OvTheme* theme = ov_theme_active_ref();
  if (theme == nullptr) return fallback;
  return xf::srgb(theme->*field);
}

Srgb visible_selection_colour(Srgb fallback) {
  const OvTheme* theme = ov_theme_active_ref();
  if (theme == nullptr) return fallback;
  const OvRgb& h = theme->highlight;
  const OvRgb& a = theme->accent;
  const Srgb panel = xf::srgb(theme->panel), highlight = xf::srgb(h);
  // Below this sum of channel differences a band of it on the panel can hardly be seen. Under
  // the rounded design the panel is a card whose gradient runs from a lighter to a darker panel,
  // so the band has to stand out from all three.
  constexpr int kVisible = 30;
  // Sums the three channel differences: (200, 210, 220) on (210, 220, 230) gives 30 and just
  // passes.
  const auto stands_out = [&](Srgb ground) {
    return std::abs(highlight.r - ground.r) + std::abs(highlight.g - ground.g) +
               std::abs(highlight.b - ground.b) >=
           kVisible;
  };
  // All three grounds are tested whether or not the rounded design is active.
  if (stands_out(panel) && stands_out(xf::lighten(panel)) &&
      stands_out(xf::darken(panel, xf::design_ref().darken)))
    return highlight;
  // Keeps 65% of the highlight: a channel of 200 against an accent of 100 becomes 165.
  const auto mix = [](int from, int to) { return int(std::lround(from * 0.65 + to * 0.35)); };
  return Srgb{mix(h.r, a.r), mix(h.g, a.g), mix(h.b, a.b)};
}

double contrast_ratio(Srgb a, Srgb b) {
  // Undoes the sRGB transfer curve, since luminance weights apply to linear light; the clamp keeps
  // out-of-range channels valid.
  const auto linear = [](int channel) {
    const double c = std::clamp(channel, 0, 255) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const auto luminance = [&](Srgb c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Srgb placeholder_colour(Srgb fallback) {
  const OvTheme* theme = ov_theme_active_ref();
  if (theme == nullptr) return fallback;
  constexpr double kDistinct = 1.5;
  const Srgb muted = xf::srgb(theme->muted), panel = xf::srgb(theme->panel);
  const Srgb text = xf::srgb(theme->fg);
  const auto mix = [](int from, int to, double t) {
    return int(std::lround(from * (1 - t) + to * t));
  };
  Srgb shown = muted;
  // Each step mixes afresh from muted, so rounding does not build up. If no mix reaches the ratio,
  // step 20 ends on the panel colour itself.
  for (int step = 1; step <= 20 && contrast_ratio(shown, text) < kDistinct; ++step) {
    const double t = step / 20.0;
    shown = {mix(muted.r, panel.r, t), mix(muted.g, panel.g, t), mix(muted.b, panel.b, t)};
  }
  return shown;
}

void use_text_colour(SStyle& style, const WidgetCore& widget, Srgb colour) {
  style.text_pixel =
      xf::alloc_color_cached(widget.display, widget.screen, colour.r, colour.g, colour.b);
  style.text_color = colour;
  style.valid = true;
}

int font_height(const SStyle& style) {
  return style.font ? style.font->ascent + style.font->descent : 0;
}

int text_width(const SStyle& style, const std::string& text) {
  return xf::text_width_cached(style.font, text);
}

int text_padding(const SStyle& style) {
  if (!xf::rounded_active()) return 2;
  const xf::Design& d = xf::design_ref();
  // With a radius of 12, a font 16 high and a pad_scale of 0.5 the padding is 8; the cap of 40
  // stops a tall font from inflating it.
  const int base = std::min(std::max(d.base_radius, font_height(style)), 40);
  return std::max(2, static_cast<int>(std::lround(base * d.pad_scale)));
}

void draw_text_box(const WidgetCore& w, const SStyle& style, Srgb fill, Srgb focus_colour) {
  const auto pixel = [&](Srgb c) {
    return xf::alloc_color_cached(w.display, w.screen, c.r, c.g, c.b);
  };
  // Works on a copy, so the fill and ring colours do not leak into the caller's style.
  SStyle box = style;
  box.bg_color = fill;
  box.bg_pixel = pixel(fill);
  box.valid = true;
  if (w.has_focus) {
    box.border_color = focus_colour;
    box.border_pixel = pixel(focus_colour);
    xf::fill_focused_rect(w.display, w.window, w.gc, box, w.x0, w.y0, w.x1, w.y1);
    return;
  }
  xf::fill_rounded_rect(w.display, w.window, w.gc, box, w.x0, w.y0, w.x1, w.y1);
  xf::draw_rounded_outline(w.display, w.window, w.gc, style, w.x0, w.y0, w.x1, w.y1);
}

void fill_bar(const WidgetCore& w, Srgb colour, int x0, int y0, int x1, int y1) {
  const int width = x1 - x0, height = y1 - y0;
  // A negative size would turn into a huge unsigned one below.
  if (width <= 0 || height <= 0) return;
  XSetForeground(w.display, w.gc,
                 xf::alloc_color_cached(w.display, w.screen, colour.r, colour.g, colour.b));
  // The shorter side sets the radius, and under 4 pixels the corners stay square. A bar 12 wide
  // and taller gets r = 3 and insets 3, 1, 1 from the edge inward. As r is at most a quarter of
  // the width, span stays positive.
  const int r = std::min(width, height) / 4;
  for (int i = 0; i < r; ++i) {
    const int inset = r - int(std::sqrt(double(r * r - (r - i) * (r - i))));
    const unsigned span = unsigned(width - 2 * inset);
    XFillRectangle(w.display, w.window, w.gc, x0 + inset, y0 + i, span, 1);
    XFillRectangle(w.display, w.window, w.gc, x0 + inset, y1 - 1 - i, span, 1);
  }
  XFillRectangle(w.display, w.window, w.gc, x0, y0 + r, unsigned(width), unsigned(height - 2 * r));
}
