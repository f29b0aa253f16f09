// The keyboard focus of the window: one widget at a time takes the keys and shows the focus
// ring. The window moves it (a press that a widget takes, Tab and Shift+Tab); the widgets and the
// actions only read it.
#pragma once

#include "toolkit/widgets/widget_core.h"

// The widget that takes the keys; null before the window has made its widgets.
WidgetCore* focused_widget();

// Moves the focus to widget, which alone then has has_focus.
void focus_widget(WidgetCore* widget);

// Moves the focus to the next widget of the Tab order (+1) or the one before it (-1), around
// the end; a widget that is hidden or disabled is passed over.
void focus_step(int direction);
