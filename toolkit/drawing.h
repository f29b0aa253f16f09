// The widgets' drawing vocabulary: control backgrounds, outlines, button bodies, small panels,
// the rounded hit test and text shortened to a width. While the rounded design is on and the
// style is valid, backgrounds are cards (toolkit/card_draw.h); otherwise, and whenever a card
// cannot be drawn, the flat look is drawn with plain Xlib requests. Rectangles are given by
// their edges x0, y0, x1, y1: width = x1 - x0, height = y1 - y0; a flat shape whose width or
// height comes out negative is not drawn. Main thread only; nothing here reports an error.
#pragma once

#include <climits>
#include <string>

#include "toolkit/card_cache.h"
#include "toolkit/card_draw.h"
#include "toolkit/card_render.h"
#include "toolkit/srgb.h"
#include "toolkit/style.h"
#include "winx11/x11_win32.h"

namespace xf {

// The ends of a card's gradient drawn for a background colour: the top toward white by the
// design's lighten, the bottom toward black by f.
Srgb lighten(const Srgb& c);
Srgb darken(const Srgb& c, double f);

// The last fill_rounded_rect call: whether it drew a card, and the rectangle it was given.
struct RoundedFill {
  bool valid = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
RoundedFill& rounded_fill_rect();

// True when the last draw_shell drew a card; the check button reads and clears it.
bool& shell_rounded_flag();

// A control background: a card with a half-strength shadow, or the flat fill in bg_pixel (with
// pie corners of style.radius when they fit). Records the call in rounded_fill_rect().
void fill_rounded_rect(Display* display, Drawable d, GC gc, const SStyle& style, int x0, int y0,
                       int x1, int y1);

// A control background with a focus ring 2 pixels wide in the style's border colour. Under the
// rounded design, a card in the ring's colour with the control's card 2 pixels inside it (its
// band fading into the ring), so that the ring follows the card's corners and is as smooth as
// they are; otherwise, and when a card cannot be drawn, the flat fill and a 2-pixel outline of
// the style's radius over the same pixels as the 1-pixel outline. Clears the last fill record:
// nothing is to be outlined after it.
void fill_focused_rect(Display* display, Drawable d, GC gc, const SStyle& style, int x0, int y0,
                       int x1, int y1);

// An outline in border_pixel at style.line_width (the GC keeps that width). Skipped when the
// fill just before drew a card for this rectangle and the line width is below 2, since the card
// carries its own band. A flat outline covers the right and bottom edges, as X outlines do.
void draw_rounded_outline(Display* display, Drawable d, GC gc, const SStyle& style, int x0, int y0,
                          int x1, int y1);

// A focus ring in the style's border pixel and line width around the box, its corners of radius
// (cut to half the shorter side, so that a pill's ring has round ends; 0 or less: square), drawn
// with the geometry of the flat outline. A ring that follows the body it marks.
void draw_focus_ring(Display* display, Drawable d, GC gc, const SStyle& style, int x0, int y0,
                     int x1, int y1, int radius);

// The corner radius of the card draw_polished_control puts on the rectangle.
int polished_radius(const SStyle& style, int x0, int y0, int x1, int y1);

// A button body: a card with a full shadow and a small-control radius, else the flat fill and
// outline.
void draw_polished_control(Display* display, Drawable d, GC gc, const SStyle& style, int x0, int y0,
                           int x1, int y1);

// A small panel in `fill`, which the caller has also set as the GC's foreground. A card when the
// design is on and use_card is set (with adapt_white, a pure white fill takes the style's
// background instead), else a plain filled rectangle. The card's corners are those of radius_for,
// held to max_radius: a check box stays a square with round corners rather than a circle.
void draw_shell(Display* display, Drawable d, GC gc, const SStyle& style, Srgb fill, bool use_card,
                double shadow_scale, int x0, int y0, int x1, int y1, bool adapt_white,
                int max_radius = INT_MAX);

// Whether (x, y) hits the rectangle, edges included, with corners of radius r cut off while the
// design is on.
bool rounded_contains(int x, int y, int x0, int y0, int x1, int y1, int r);

// The text, or as much of it as fits in max_width followed by "...", or without the ellipsis
// when even that does not fit; bytes are dropped from the end. Widths come from the style's font
// (8 pixels a byte without one).
std::string fit_text(const SStyle& style, const std::string& text, int max_width);

}  // namespace xf
