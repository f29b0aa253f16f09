// The X11 backend: windows on the server that DISPLAY names, through XCB. This unit holds the
// connection and the windows; presentation and input have their own units.
#include <cstdlib>
#include <cstring>

#include "winx11/platform/window_system_table.h"
#include "winx11/platform/x11_backend.h"
#include "winx11/platform/x11_deadline.h"

namespace platform::x11 {

// Null means there is no connection. Code that can run before open or after close tests this, or
// finds no window and stops there.
xcb_connection_t* g_conn = nullptr;
xcb_screen_t* g_screen = nullptr;
xcb_atom_t g_wm_protocols = 0, g_wm_delete = 0;
// The two maps mirror each other, handle to window and server id to handle, so an entry must be
// added to or removed from both. Map elements stay put when others come and go, so a Window
// pointer holds until its own entry is erased.
std::map<WsWindow, Window> g_windows;
std::map<xcb_window_t, WsWindow> g_by_xid;

Window* find(WsWindow window) {
  auto it = g_windows.find(window);
  return it == g_windows.end() ? nullptr : &it->second;
}

void deliver(const WsMessage& message) {
  if (WsHandler handler = ws_handler()) handler(message);
}

namespace {

xcb_atom_t g_net_wm_name = 0, g_utf8_string = 0;
// Handles start at 1 because 0 reports failure. Closing does not reset the counter, so a handle
// kept from an earlier connection does not match a new window.
WsWindow g_next_window = 1;

// Pixel store words are 0x00RRGGBB, so the screen must take 32-bit little-endian pixels of a
// 24-bit TrueColor visual as they are.
bool visual_matches(std::string& error) {
  const xcb_setup_t* setup = xcb_get_setup(g_conn);
  bool bpp32 = false;
  // Depth and storage size are separate things: a server may pack depth 24 into 24 bits per pixel,
  // so the format list has to be checked as well as the visual.
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
    if (it.data->depth == 24 && it.data->bits_per_pixel == 32) bpp32 = true;
  xcb_visualtype_t* visual = nullptr;
  for (auto d = xcb_screen_allowed_depths_iterator(g_screen); d.rem; xcb_depth_next(&d))
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == g_screen->root_visual) visual = v.data;
  bool ok = bpp32 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST &&
            g_screen->root_depth == 24 && visual && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
            visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
            visual->blue_mask == 0xFF;
  if (!ok) error = "the X server's default visual is not 24-bit TrueColor with 32-bit pixels";
  return ok;
}

void close();

// On failure the error text is filled in and close undoes whatever was already set up, so the
// caller has nothing to clean up.
bool open(std::string& error) {
  int screen_number = 0;
  std::string why;
  g_conn = connect_within_deadline(screen_number, why);
  if (!g_conn) {
    const char* display = std::getenv("DISPLAY");
    error =
        std::string("cannot connect to the X server \"") + (display ? display : "") + "\": " + why;
    return false;
  }
  start_watching(g_conn);
  auto roots = xcb_setup_roots_iterator(xcb_get_setup(g_conn));
  // Steps along the server's screen list; a number past its end runs the iterator out and leaves
  // g_screen null.
  for (int i = 0; i < screen_number && roots.rem; ++i) xcb_screen_next(&roots);
  g_screen = roots.rem ? roots.data : nullptr;
  if (!g_screen) error = "the X server has no such screen";
  // The order matters: visual_matches reads g_screen, so the null test must come first, and input
  // is opened only on a screen that can show our pixels.
  if (!g_screen || !visual_matches(error) || !open_input(error)) {
    close();
    return false;
  }
  open_presentation();
  // Atoms belong to one server, so they are looked up anew on each open; close empties the cache
  // behind intern.
  g_wm_protocols = intern("WM_PROTOCOLS");
  g_wm_delete = intern("WM_DELETE_WINDOW");
  g_net_wm_name = intern("_NET_WM_NAME");
  g_utf8_string = intern("UTF8_STRING");
  return true;
}

// Frees only what the server and the shadow hold. The map entries are left to the caller, which
// lets close call this while it walks g_windows.
void destroy(Window& w) {
  release_shadow(w.shadow);
  xcb_free_gc(g_conn, w.gc);
  xcb_destroy_window(g_conn, w.xid);
}

// Also runs after a failed open, so each step must cope with a half-built state. Windows go first,
// while the connection can still carry their requests, and the disconnect comes after the other
// units have shut down.
void close() {
  if (g_conn) {
    for (auto& [handle, w] : g_windows) destroy(w);
    xcb_flush(g_conn);
  }
  g_windows.clear();
  g_by_xid.clear();
  close_input();
  close_presentation();
  close_properties();
  stop_watching();
  if (g_conn) xcb_disconnect(g_conn);
  g_conn = nullptr;
  g_screen = nullptr;
}

void screen_size(int& width, int& height) {
  width = g_screen ? g_screen->width_in_pixels : 0;
  height = g_screen ? g_screen->height_in_pixels : 0;
}

// A null title is written as an empty one. The same bytes go to both the older and the newer name
// property, for window managers that read just one; the length counts bytes, not characters.
void set_title(WsWindow window, const char* title) {
  Window* w = find(window);
  if (!w) return;
  const char* text = title ? title : "";
  uint32_t length = static_cast<uint32_t>(std::strlen(text));
  xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, w->xid, XCB_ATOM_WM_NAME, g_utf8_string, 8,
                      length, text);
  xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, w->xid, g_net_wm_name, g_utf8_string, 8,
                      length, text);
}

// Returns 0 when there is no connection, a size is out of range or the server refuses the window.
// The new window stays hidden until show.
WsWindow create_window(int x, int y, int width, int height, int border_width, uint32_t border_pixel,
                       const char* title) {
  if (!g_conn || width <= 0 || height <= 0 || width > 32767 || height > 32767 || border_width < 0 ||
      border_width > 32767)
    return 0;
  Window w;
  w.xid = xcb_generate_id(g_conn);
  // No background: the server leaves exposed areas alone until the window repaints them.
  uint32_t values[] = {XCB_BACK_PIXMAP_NONE, border_pixel,
                       XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                           XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                           XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                           XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_PROPERTY_CHANGE};
  // The checked form waits for the server's verdict, so a refused window is known before anything
  // is built on it. The values array must follow the order of the mask bits: back pixmap, border
  // pixel, event mask.
  xcb_void_cookie_t made = xcb_create_window_checked(
      g_conn, XCB_COPY_FROM_PARENT, w.xid, g_screen->root, static_cast<int16_t>(x),
      static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height),
      static_cast<uint16_t>(border_width), XCB_WINDOW_CLASS_INPUT_OUTPUT, g_screen->root_visual,
      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK, values);
  if (xcb_generic_error_t* failed = xcb_request_check(g_conn, made)) {
    std::free(failed);
    return 0;
  }
  w.gc = xcb_generate_id(g_conn);
  // A graphics context asks for GraphicsExpose and NoExpose events by default; this turns them
  // off.
  uint32_t no_exposures = 0;
  xcb_create_gc(g_conn, w.gc, w.xid, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
  // Announces that we handle WM_DELETE_WINDOW, so the window manager sends a message when the user
  // closes the window instead of cutting the connection.
  xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, w.xid, g_wm_protocols, XCB_ATOM_ATOM, 32, 1,
                      &g_wm_delete);
  // The property holds two strings, instance and class, each ended by a zero byte. sizeof counts
  // both terminators, 26 bytes in all, where strlen would stop after the first string.
  static const char kClass[] = "orvanexwin32\0OrvaneXWin32";
  xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, w.xid, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      sizeof kClass, kClass);
  w.width = width;
  w.height = height;
  w.frame_x = x;
  w.frame_y = y;
  // The frame position is the outer corner and the origin is the corner inside the border: x = 100
  // with a border of 2 gives an origin of 102.
  w.origin_x = x + border_width;
  w.origin_y = y + border_width;
  WsWindow handle = g_next_window++;
  g_by_xid[w.xid] = handle;
  // The window is copied in before its shadow is ever used; a filled shadow could point into its
  // own heap vector, and a copy would keep the old address. set_title looks the handle up, so it
  // must follow.
  g_windows[handle] = w;
  set_title(handle, title);
  return handle;
}

void destroy_window(WsWindow window) {
  Window* w = find(window);
  if (!w) return;
  destroy(*w);
  // Needs w->xid, and w points into g_windows, so this entry has to go before the window's own.
  g_by_xid.erase(w->xid);
  g_windows.erase(window);
}

void set_user_data(WsWindow window, uint32_t value) {
  if (Window* w = find(window)) w->user_data = value;
}

uint32_t user_data(WsWindow window) {
  Window* w = find(window);
  return w ? w->user_data : 0;
}

void show(WsWindow window) {
  if (Window* w = find(window)) xcb_map_window(g_conn, w->xid);
}

void hide(WsWindow window) {
  if (Window* w = find(window)) xcb_unmap_window(g_conn, w->xid);
}

void note_configure(Window& w, xcb_void_cookie_t request) {
  w.configure_pending = true;
  w.configure_sequence = request.sequence;
}

// Updates the stored position at once, without waiting for the server to answer.
void move(WsWindow window, int x, int y) {
  Window* w = find(window);
  if (!w) return;
  uint32_t values[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  xcb_configure_window(g_conn, w->xid, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
  // The origin shifts by the same distance as the frame, so this must run before frame_x is
  // overwritten: a move from 100 to 130 takes an origin of 102 to 132.
  w->origin_x += x - w->frame_x;
  w->origin_y += y - w->frame_y;
  w->frame_x = x;
  w->frame_y = y;
}

// Like a native window manager, the new size is reported before resize returns; the server's
// own ConfigureNotify then finds the size unchanged.
void resize(WsWindow window, int width, int height) {
  Window* w = find(window);
  if (!w || width <= 0 || height <= 0 || width > 32767 || height > 32767) return;
  uint32_t values[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
  xcb_void_cookie_t request = xcb_configure_window(
      g_conn, w->xid, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  // An unchanged size still sends the request but reports nothing, which also ends the recursion
  // if the handler asks for the same size again.
  if (w->width == width && w->height == height) return;
  // A change of size is always answered, so the events before the answer can be passed over.
  note_configure(*w, request);
  w->width = width;
  w->height = height;
  WsMessage size;
  size.kind = WsMessageKind::size;
  size.window = window;
  size.width = width;
  size.height = height;
  // The new size is stored before this call, so a handler that calls back in sees it. The handler
  // may destroy the window, so w must not be used afterwards.
  if (WsHandler handler = ws_handler()) handler(size);
}

// Restacks the window and also takes the keyboard focus. X refuses focus to a window that is not
// viewable, so show belongs before this.
void raise(WsWindow window) {
  Window* w = find(window);
  if (!w) return;
  uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(g_conn, w->xid, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_set_input_focus(g_conn, XCB_INPUT_FOCUS_POINTER_ROOT, w->xid, XCB_CURRENT_TIME);
}

void frame_position(WsWindow window, int& x, int& y) {
  Window* w = find(window);
  x = w ? w->frame_x : 0;
  y = w ? w->frame_y : 0;
}

// Adds the inner origin, so (0, 0) becomes the corner inside the border. An unknown window leaves
// the coordinates as they were, unlike frame_position, which sets them to 0.
void client_to_screen(WsWindow window, int& x, int& y) {
  if (Window* w = find(window)) {
    x += w->origin_x;
    y += w->origin_y;
  }
}

void screen_to_client(WsWindow window, int& x, int& y) {
  if (Window* w = find(window)) {
    x -= w->origin_x;
    y -= w->origin_y;
  }
}

void set_capture(WsWindow) {}  // the server grabs the pointer while a button is held
void release_capture() {}

// Every operation may wait on the server (a full output buffer blocks even a request that
// wants no answer), so each runs within the deadline; wait() marks its own flush only, since
// its pause for events is no wait on the server.
template <auto Operation>
struct WithinDeadline;
// Takes the operation's result and argument types from its pointer, so call has the same signature
// and can stand in for it.
template <typename Result, typename... Args, Result (*Operation)(Args...)>
struct WithinDeadline<Operation> {
  static Result call(Args... args) {
    // Lives until the operation has returned, so it also spans any handler the operation calls, as
    // resize does.
    ServerWait waiting;
    return Operation(args...);
  }
};

}  // namespace

namespace within_deadline {
// Each constant takes the name of the function it wraps. The x11:: prefix is needed, because the
// bare name would mean the constant being defined.
#define WITHIN_DEADLINE(op) constexpr auto op = &WithinDeadline<x11::op>::call;
WITHIN_DEADLINE(open)
WITHIN_DEADLINE(close)
WITHIN_DEADLINE(screen_size)
WITHIN_DEADLINE(create_window)
WITHIN_DEADLINE(destroy_window)
WITHIN_DEADLINE(set_user_data)
WITHIN_DEADLINE(user_data)
WITHIN_DEADLINE(show)
WITHIN_DEADLINE(hide)
WITHIN_DEADLINE(set_title)
WITHIN_DEADLINE(move)
WITHIN_DEADLINE(resize)
WITHIN_DEADLINE(raise)
WITHIN_DEADLINE(frame_position)
WITHIN_DEADLINE(client_to_screen)
WITHIN_DEADLINE(screen_to_client)
WITHIN_DEADLINE(present)
WITHIN_DEADLINE(flush)
WITHIN_DEADLINE(set_capture)
WITHIN_DEADLINE(release_capture)
WITHIN_DEADLINE(pointer_position)
WITHIN_DEADLINE(key_down)
WITHIN_DEADLINE(key_toggled)
WITHIN_DEADLINE(tick_ms)
WITHIN_DEADLINE(pump)
WITHIN_DEADLINE(intern)
WITHIN_DEADLINE(atom_name)
WITHIN_DEADLINE(max_request_bytes)
WITHIN_DEADLINE(change_property)
WITHIN_DEADLINE(get_property)
WITHIN_DEADLINE(delete_property)
WITHIN_DEADLINE(watch_properties)
WITHIN_DEADLINE(set_selection_owner)
WITHIN_DEADLINE(selection_owner)
WITHIN_DEADLINE(convert_selection)
WITHIN_DEADLINE(send_selection_notify)
#undef WITHIN_DEADLINE
using x11::wait;
using x11::wake;
}  // namespace within_deadline

}  // namespace platform::x11

namespace platform {

// Built from the wrapped names, so calls through the table get the deadline. Calls inside the
// backend, such as open calling close, go straight to the plain functions.
const WindowSystem kX11WindowSystem = WINDOW_SYSTEM_TABLE("x11", x11::within_deadline);

}  // namespace platform
