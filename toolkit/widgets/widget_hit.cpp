/*
 * Judges a point against the widget's box, with the corner radius worked out from its size.
 */
#include "toolkit/widgets/widget_hit.h"

#include "toolkit/design.h"
#include "toolkit/drawing.h"

bool widget_contains(const WidgetCore& widget, int x, int y) {
  const int radius = xf::radius_for(widget.x1 - widget.x0, widget.y1 - widget.y0, 0);
  return xf::rounded_contains(x, y, widget.x0, widget.y0, widget.x1, widget.y1, radius);
}
