// The window side's private functions: the event queue, the message pump and the window
// procedure that turns window-system messages into X events.
#pragma once

#include <cstdint>

#include "winx11/platform/window_system.h"
#include "winx11/x11_internal.h"

namespace winx11 {

// Serial of the latest queued event; never reset.
extern std::uint32_t g_serial;

// Stamps the event with the next serial, the display and whether a client sent it, and appends
// it to the queue; drops it (the serial is still used up) while no display is open. The caller
// holds g_mu.
void enqueue(XEvent event, bool sent = false);
// Delivers the window system's pending messages to wnd_proc. Only the thread that created the
// windows receives their messages; on any other thread this returns at once.
void pump_messages();
// Makes the calling thread the one whose window-system messages pump_messages delivers.
void note_window_thread();
// The modifier and button bits of `state` fields, as of the message being handled.
unsigned state_mask();
// Presents the whole pixel store of a mapped window: what changed since its last presentation,
// or all of it for a repaint the window system asked for. Inside a frame nothing is presented; a
// repaint waits for the frame's end.
void present_window(DrawableImpl& record, platform::WsPresentMode mode);

// Turns one window-system message into X events.
void wnd_proc(const platform::WsMessage& message);
// The key messages' part of wnd_proc: queues the key event and records its text and keysym.
// False when the key is not in the keyboard table (no event).
bool translate_key(Window id, const platform::WsMessage& message);

// The window system's names for the layer's windows and atoms, and back. A window of another
// client keeps its window-system handle as its id (kOvForeignWindow set). 0 when there is none:
// an id that names no window, an atom the window system cannot intern or the layer never did.
platform::WsWindow platform_window(Window w);
Window layer_window(platform::WsWindow window);
platform::WsAtom platform_atom(Atom atom);
Atom layer_atom(platform::WsAtom atom);  // interns the window system's name in the layer
// The window system's atoms belong to the display being closed.
void forget_platform_atoms();

}  // namespace winx11
