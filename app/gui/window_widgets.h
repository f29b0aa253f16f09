// The window's widgets as the table makes them: creation, placing for a window size, drawing.
#pragma once

#include "app/gui/window_layout.h"
#include "app/gui/window_table.h"
#include "toolkit/widgets/widget_core.h"

// Makes every widget of the table on the surface, with its style, texts and callbacks, and fills
// the process-wide pointers; a click or Return hands the widget's command to run, and an edit of
// an entry's text or a toggle of the check box calls edited.
void create_widgets(const WidgetSurface& surface, void (*run)(Command), void (*edited)());

// Puts every widget in its box for a window of this size. The hint is measured in its font to
// see whether it needs a second line.
void place_widgets(WindowSize size);

// The size the widgets were last placed for.
WindowSize placed_size();

// Draws every widget, in table order.
void draw_widgets();
