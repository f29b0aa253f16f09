// What the widget classes share when they draw: the theme colours their constructors start
// from, the private style of a widget with its own text colour, text measures and the text
// padding of the button and the label.
#pragma once

#include <string>

#include "themes/themes.h"
#include "toolkit/srgb.h"
#include "toolkit/style.h"
#include "toolkit/widgets/widget_core.h"

// The active theme's colour `field`, or `fallback` while no theme is chosen.
Srgb theme_colour_or(OvRgb OvTheme::*field, Srgb fallback);

// The active theme's selection colour (its highlight) as the text widgets draw it on their
// base (the theme's panel, or the card's gradient from a lighter to a darker panel): some themes
// give a highlight close to one of them, which would hide the selection, so such a highlight is
// mixed toward the theme's accent. fallback without a theme.
Srgb visible_selection_colour(Srgb fallback);

// The WCAG contrast ratio of two colours, from 1 (equal luminance) to 21 (black on white).
double contrast_ratio(Srgb a, Srgb b);

// The colour of an entry's placeholder: the active theme's muted text, mixed toward the theme's
// panel (the entry's base) until it differs from the theme's text colour by a contrast ratio of
// at least 1.5, so that a placeholder never passes for typed text. fallback without a theme.
Srgb placeholder_colour(Srgb fallback);

// Makes the widget's private style copy draw its text in `colour` (a disabled widget's grey):
// the pixel comes from the colour cache on the widget's display and screen.
void use_text_colour(SStyle& style, const WidgetCore& widget, Srgb colour);

// The style font's ascent + descent; 0 without a font.
int font_height(const SStyle& style);

// The text's width in the style font, 8 pixels a byte without one.
int text_width(const SStyle& style, const std::string& text);

// Space kept between a widget's edge and its text: 2 in the flat look; under the rounded
// design the padding that follows the design radius (or the font, when it is taller).
int text_padding(const SStyle& style);

// A text widget's box in fill: while the widget has the focus, with a 2-pixel ring in
// focus_colour that follows its corners (xf::fill_focused_rect); otherwise with the style's own
// outline.
void draw_text_box(const WidgetCore& widget, const SStyle& style, Srgb fill, Srgb focus_colour);

// Fills the box from (x0, y0) to (x1, y1) in colour with its corners rounded by a quarter of its
// width, row by row (arcs this small come out lumpy): a scroll bar's trough and thumb.
void fill_bar(const WidgetCore& widget, Srgb colour, int x0, int y0, int x1, int y1);
