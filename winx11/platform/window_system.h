// The window system under the Xlib subset: top-level windows, presentation of pixel stores and
// the native messages that the layer's window procedure turns into X events.
//
// Two backends implement it: "x11" (a real X server through XCB) and "headless" (windows
// without a screen, for tests). One is chosen when the display is opened. The interface uses no
// XCB or other toolkit types so that further backends stay possible.
//
// Messages are delivered to the one handler given to ws_open: queued ones by pump(), and
// synchronously from inside resize(), as a native window manager does.
//
// Window properties and selections follow the X protocol's rules; other clients' windows are
// named by handles with kWsForeignWindow set, atoms by the backend's own numbers (WsAtom).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using WsWindow = uint32_t;  // backend window handle; 0 is no window
// Set in the handle of another client's window (the backend's own handles never have it); the
// rest of the bits are the backend's name for that window.
constexpr WsWindow kWsForeignWindow = 0x80000000u;
using WsAtom = uint32_t;  // the backend's number for an atom name; 0 is none

struct WsRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// A pixel store to present: width × height words 0x00RRGGBB, top row first, no padding.
struct WsPixels {
  const uint32_t* bits = nullptr;
  int width = 0, height = 0;
};

// Mouse buttons still held, as carried by button messages.
enum WsHeld : unsigned { kHeldLeft = 1, kHeldMiddle = 2, kHeldRight = 4 };

enum class WsMessageKind {
  size,           // client area resized: width, height
  paint,          // part of the client area must be repainted: rect
  close,          // the user asked to close the window
  key_down,       // vk, scan, extended, text (typed UTF-8, possibly empty)
  key_up,         // vk, scan, extended
  motion,         // x, y in client coordinates
  button_down,    // button 1-3, x, y (client), held after the press
  button_up,      // button 1-3, x, y (client), held after the release
  button_double,  // a second press soon after the first at the same place, instead of button_down
  wheel,  // wheel_delta (multiples of 120; positive away from the user), x, y in screen coordinates
  quit,   // the thread's message loop was asked to end (window is 0)
  selection_request,  // window owns selection; requestor wants it as target in its property
  selection_notify,   // to requestor (window): the answer to its conversion; property 0: refused
  selection_clear,    // window lost selection to another window at time
  property_notify,    // property of window changed, or was deleted (deleted)
};

struct WsMessage {
  WsMessageKind kind = WsMessageKind::paint;
  WsWindow window = 0;
  int width = 0, height = 0;  // size
  WsRect rect;                // paint
  int x = 0, y = 0;           // pointer messages
  int button = 0;             // button_down, button_up
  unsigned held = 0;          // WsHeld bits
  int wheel_delta = 0;
  int vk = 0;  // key messages: virtual-key code (winx11/platform/virtual_keys.h)
  int scan = 0;
  bool extended = false;
  char text[32] = {};      // key_down: zero-terminated UTF-8
  uint32_t keysym = 0;     // key messages with vk kVkPacket: the typed character's keysym
  WsWindow requestor = 0;  // selection_request
  WsAtom selection = 0, target = 0, property = 0;  // selection messages; property_notify: property
  uint32_t time = 0;     // selection and property messages, on the tick_ms clock
  bool deleted = false;  // property_notify
  bool sent = false;     // selection_notify: sent by a client rather than the window system
};

enum class WsPropertyMode { replace, prepend, append };

// A property as read: type 0 when it does not exist; value holds whole items of format bits.
struct WsProperty {
  WsAtom type = 0;
  int format = 0;
  std::string value;
  uint32_t bytes_after = 0;
};

// Why a property read failed; the values are the X protocol's error codes.
enum WsPropertyError : int { kWsPropertyOk = 0, kWsBadValue = 2, kWsBadWindow = 3, kWsBadAtom = 5 };

using WsHandler = void (*)(const WsMessage& message);

enum class WsPresentMode {
  changed,  // send only what changed in the area since this window was last presented
  repaint,  // send the whole area: the screen lost it (exposure)
};

// One backend. Calls other than wait() are made under the layer's lock, from any thread.
struct WindowSystem {
  const char* name;
  bool (*open)(std::string& error);
  void (*close)();  // destroys every window

  void (*screen_size)(int& width, int& height);
  // A hidden top-level window whose client area is width × height, inside a border of
  // border_width pixels in border_pixel; (x, y) places its frame.
  WsWindow (*create_window)(int x, int y, int width, int height, int border_width,
                            uint32_t border_pixel, const char* title_utf8);
  void (*destroy_window)(WsWindow window);
  void (*set_user_data)(WsWindow window, uint32_t value);  // the layer keeps its drawable id here
  uint32_t (*user_data)(WsWindow window);                  // 0 for unknown windows
  void (*show)(WsWindow window);
  void (*hide)(WsWindow window);
  void (*set_title)(WsWindow window, const char* title_utf8);
  void (*move)(WsWindow window, int x, int y);              // frame position on the screen
  void (*resize)(WsWindow window, int width, int height);   // client size
  void (*raise)(WsWindow window);                           // to the top, with the focus
  void (*frame_position)(WsWindow window, int& x, int& y);  // frame's top left on the screen
  void (*client_to_screen)(WsWindow window, int& x, int& y);
  void (*screen_to_client)(WsWindow window, int& x, int& y);

  void (*present)(WsWindow window, const WsPixels& pixels, const WsRect& area, WsPresentMode mode);
  void (*flush)();  // hands everything presented so far to the screen

  void (*set_capture)(
      WsWindow window);  // pointer messages go to this window while buttons are held
  void (*release_capture)();
  void (*pointer_position)(int& x, int& y);  // screen coordinates
  bool (*key_down)(int vk);     // as of the message being handled; mouse buttons have vk 1, 2, 4
  bool (*key_toggled)(int vk);  // Caps Lock and the other lock keys
  uint32_t (*tick_ms)();        // milliseconds since an arbitrary start, wrapping

  int (*pump)();  // delivers every pending message to the handler; returns how many
  void (
      *wait)();  // blocks until a message may be pending; may return early; called without the lock
  // Ends the wait() under way at once, or else the next one: another thread has queued an event
  // for the layer. From any thread, with or without the lock.
  void (*wake)();

  WsAtom (*intern)(const char* name);                 // 0 when the name cannot be interned
  bool (*atom_name)(WsAtom atom, std::string& name);  // false for an unknown atom
  // The largest request without extensions, in bytes; larger data goes in pieces.
  uint32_t (*max_request_bytes)();
  // False when refused: unknown window, bad format (8, 16, 32), more than the window system
  // takes at once, or (headless) a type or format other than the property's when prepending or
  // appending, which an X server drops after the call.
  bool (*change_property)(WsWindow window, WsAtom property, WsAtom type, int format,
                          WsPropertyMode mode, const void* data, uint32_t items);
  // long_offset and long_length in 32-bit units; type 0 takes any type; with remove the
  // property is deleted when nothing is left after what was read.
  WsPropertyError (*get_property)(WsWindow window, WsAtom property, WsAtom type,
                                  uint32_t long_offset, uint32_t long_length, bool remove,
                                  WsProperty& out);
  bool (*delete_property)(WsWindow window, WsAtom property);
  // property_notify messages for another client's window (the backend's own windows always
  // report them, and the layer filters).
  void (*watch_properties)(WsWindow foreign, bool on);
  void (*set_selection_owner)(WsAtom selection, WsWindow owner, uint32_t time);
  WsWindow (*selection_owner)(WsAtom selection);
  bool (*convert_selection)(WsAtom selection, WsAtom target, WsAtom property, WsWindow requestor,
                            uint32_t time);
  bool (*send_selection_notify)(WsWindow requestor, WsAtom selection, WsAtom target,
                                WsAtom property, uint32_t time);
};

// Opens the backend for a new display, delivering its messages to handler: "headless" when
// ORVANE_WINDOW_SYSTEM is "headless" or DISPLAY is unset or empty, otherwise "x11" ("x11" can
// also be asked for by name). False with a message when the chosen backend cannot start.
bool ws_open(WsHandler handler, std::string& error);
void ws_close();
bool ws_is_open();
// The open backend; the headless one while none is open, so queries never find a null table.
const WindowSystem& ws();

// The handler given to ws_open (the layer's window procedure); null while none is open.
WsHandler ws_handler();

// Why the backend lost its screen (the server went away or stopped answering): set by the
// backend before it reports the loss as a quit message, kept until the next ws_open. Empty
// while nothing was lost.
void ws_report_lost(const std::string& reason);
const std::string& ws_lost_reason();

extern const WindowSystem kHeadlessWindowSystem;
extern const WindowSystem kX11WindowSystem;

}  // namespace platform
