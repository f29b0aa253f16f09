// The window's event routing: each event goes to the widgets in a fixed order and stops at the
// first one that takes it.
#pragma once

#include "winx11/x11_win32.h"

// What the loop does after one event.
enum class EventOutcome { ignored, redraw, close };

EventOutcome route_event(const XEvent& event, Atom wm_delete_window);

// Drops the key, button and motion events that queued while an action blocked the window, and
// ends any drag as its release would: a click aimed at the old frame must not land on the new one.
void discard_stale_input();
