// The hit test of the clickable widgets.
#pragma once

#include "toolkit/widgets/widget_core.h"

// Whether the point is on the widget: its edges count as inside, and under the rounded design
// the corners are cut the way the control's body is drawn.
bool widget_contains(const WidgetCore& widget, int x, int y);
