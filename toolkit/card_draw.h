// Compositing a cached card onto a window or pixmap over the pixels already there.
#pragma once

#include "toolkit/card_render.h"
#include "toolkit/srgb.h"
#include "winx11/x11_win32.h"

namespace xf {

// The card draw_card puts for a w x h rectangle: the radius cut to min(w, h) / 2, the band and
// the shadow from the design record, the shadow opacity shadow_scale times the design's, and
// *backdrop (null: the design's) as the backdrop.
Card card_for(int w, int h, int radius, Srgb top, Srgb bottom, Srgb border, double shadow_scale,
              const Srgb* backdrop);

// Puts the card for the rectangle x0, y0 .. x1, y1 (x1 and y1 exclusive) on d. The radius is
// cut to min(w, h) / 2; the band width and the shadow come from the design record, the shadow
// opacity being shadow_scale times the design's. The card is blended over the drawable's pixels;
// when they cannot be read back it is rendered opaque over *backdrop (null: the design's).
// True when the card is on the drawable or wholly outside it. False, with nothing drawn, for a
// side of 2 pixels or less, a card beyond the renderer's limits, a display that is not 24-bit
// TrueColor, a drawable whose size cannot be asked, or an image that could not be made or put:
// the caller then draws flat.
bool draw_card(Display* display, Drawable d, GC gc, int x0, int y0, int x1, int y1, int radius,
               Srgb top, Srgb bottom, Srgb border, double shadow_scale, const Srgb* backdrop);

}  // namespace xf
