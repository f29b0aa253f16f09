// State the X11 backend's units share: the connection, the window records, the presentation
// and the input halves. Private to winx11/platform.
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "winx11/platform/window_system.h"

namespace platform::x11 {

struct Shadow {
  uint32_t* pixels = nullptr;  // width × height words: what the server last received
  int width = 0, height = 0;
  size_t capacity = 0;         // words the storage holds: a resize within them keeps it
  bool valid = false;          // false until the whole area was sent once
  std::vector<uint32_t> heap;  // the storage when there is no shared memory
  xcb_shm_seg_t segment = 0;
};

struct Window {
  xcb_window_t xid = 0;
  xcb_gcontext_t gc = 0;
  uint32_t user_data = 0;
  int width = 0, height = 0;       // client size as last reported
  int origin_x = 0, origin_y = 0;  // client area's top left on the screen
  int frame_x = 0, frame_y = 0;    // the border's top left
  Shadow shadow;
  WsRect exposed;  // bounding box of Expose rectangles still to be reported
  bool exposing = false;
  bool reparented = false;  // a window manager's frame holds the window
  // Our latest resize request while the server has not yet answered it: older ConfigureNotify
  // events describe a geometry already superseded.
  bool configure_pending = false;
  uint32_t configure_sequence = 0;
};

extern xcb_connection_t* g_conn;
extern xcb_screen_t* g_screen;
extern xcb_atom_t g_wm_protocols, g_wm_delete;
extern std::map<WsWindow, Window> g_windows;
extern std::map<xcb_window_t, WsWindow> g_by_xid;

Window* find(WsWindow window);
void deliver(const WsMessage& message);  // to the handler given when the backend opened

// Presentation (x11_present.cpp).
void open_presentation();  // request limit and shared memory, once connected
void close_presentation();
void release_shadow(Shadow& shadow);
void present(WsWindow window, const WsPixels& pixels, const WsRect& area, WsPresentMode mode);
void flush();

// Atoms, properties and selections (x11_properties.cpp).
WsAtom intern(const char* name);
bool atom_name(WsAtom atom, std::string& name);
uint32_t max_request_bytes();
bool change_property(WsWindow window, WsAtom property, WsAtom type, int format, WsPropertyMode mode,
                     const void* data, uint32_t items);
WsPropertyError get_property(WsWindow window, WsAtom property, WsAtom type, uint32_t long_offset,
                             uint32_t long_length, bool remove, WsProperty& out);
bool delete_property(WsWindow window, WsAtom property);
void watch_properties(WsWindow foreign, bool on);
void set_selection_owner(WsAtom selection, WsWindow owner, uint32_t time);
WsWindow selection_owner(WsAtom selection);
bool convert_selection(WsAtom selection, WsAtom target, WsAtom property, WsWindow requestor,
                       uint32_t time);
bool send_selection_notify(WsWindow requestor, WsAtom selection, WsAtom target, WsAtom property,
                           uint32_t time);
void on_selection_request(const xcb_selection_request_event_t* event);
void on_selection_notify(const xcb_selection_notify_event_t* event);
void on_selection_clear(const xcb_selection_clear_event_t* event);
void on_property_notify(const xcb_property_notify_event_t* event);
void note_server_time(uint32_t server_time);  // from every event that carries the server's time
void event_translated();                      // after each event, timed or not
uint32_t tick_ms();                           // the server's clock (see x11_properties.cpp)
void close_properties();

// Input (x11_input.cpp).
bool open_input(std::string& error);  // the keyboard map; false with a message
void close_input();
void pointer_position(int& x, int& y);
bool key_down(int vk);
bool key_toggled(int vk);
int pump();
void wait();
void wake();

}  // namespace platform::x11
