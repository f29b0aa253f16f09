// The window's event routing: each event goes to the widgets in a fixed order and stops at the
// first one that takes it.
#pragma once

#include "winx11/x11_win32.h"

// What the loop does after one event.
enum class EventOutcome { ignored, redraw, close };

EventOutcome route_event(const XEvent& event, Atom wm_delete_window);
