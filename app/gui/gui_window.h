// The application window: start-up, the whole-window redraw and the event loop.
#pragma once

#include "winx11/x11_win32.h"

// Builds the window on g_display (already open), shows the example report and draws the first
// frame. False, after "twinsift: cannot create window", when the layer could not make the window.
bool gui_open();

// Opens the window as gui_open does and runs its event loop until the window
// manager asks it to close; the process then ends with status 0 and this does not return.
// Returns 1 with "twinsift: cannot create window" when the layer could not make the window.
int gui_main();

// Redraws the whole window as one frame and captures it for the retained render mode.
void draw_all();

// Handles one event as the event loop does: the worker's messages, then the routing to the
// widgets, and a redraw when something changed. False when the window is asked to close.
bool gui_handle_event(const XEvent& event, Atom wm_delete_window);
