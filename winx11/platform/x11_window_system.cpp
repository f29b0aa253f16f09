// The X11 backend: windows on the server that DISPLAY names, through XCB.
//
// Presentation keeps, per window, a copy of what the server last received (in a MIT-SHM
// segment when the server offers one). A "changed" presentation compares the pixel store with
// that copy row by row and sends only the bands that differ, so a flush after a small drawing
// costs little; a "repaint" sends the area unconditionally, for exposures. Plain PutImage
// requests are cut to stay below the server's maximum request length. ORVANE_X11_NO_SHM=1 turns
// shared memory off (for comparisons and for servers where attaching misbehaves).
//
// Keyboard events go through xkbcommon: the unshifted keysym of the key in the active layout
// picks the virtual key, and xkbcommon gives the typed text. Key and button state are taken
// from each event as it is delivered, so queries made while handling it see that moment.
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
// xcb/xkb.h names a structure field after a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "winx11/platform/virtual_keys.h"
#include "winx11/platform/window_system.h"
#include "winx11/platform/window_system_table.h"
#include "winx11/platform/x11_keys.h"

namespace platform {
namespace {

constexpr uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 2;  // pixels either way
constexpr int kWheelStep = 120;

struct Shadow {
  uint32_t* pixels = nullptr;  // width × height words: what the server last received
  int width = 0, height = 0;
  bool valid = false;  // false until the whole area was sent once
  std::vector<uint32_t> heap;  // the storage when there is no shared memory
  xcb_shm_seg_t segment = 0;
};

struct Window {
  xcb_window_t xid = 0;
  xcb_gcontext_t gc = 0;
  uint32_t user_data = 0;
  int width = 0, height = 0;       // client size as last reported
  int origin_x = 0, origin_y = 0;  // client area's top left on the screen
  int frame_x = 0, frame_y = 0;
  Shadow shadow;
  WsRect exposed;  // bounding box of Expose rectangles still to be reported
  bool exposing = false;
};

struct LastPress {
  WsWindow window = 0;
  int button = 0;
  uint32_t time = 0;
  int x = 0, y = 0;
};

xcb_connection_t* g_conn = nullptr;
xcb_screen_t* g_screen = nullptr;
size_t g_max_request_bytes = 0;
bool g_use_shm = false;
bool g_presented_since_flush = false;
bool g_lost_reported = false;  // the quit message for a broken connection was delivered
xcb_atom_t g_wm_protocols = 0, g_wm_delete = 0, g_net_wm_name = 0, g_utf8_string = 0;

xkb_context* g_xkb = nullptr;
xkb_keymap* g_keymap = nullptr;
xkb_state* g_keys = nullptr;
int32_t g_keyboard_device = -1;

std::map<WsWindow, Window> g_windows;
std::map<xcb_window_t, WsWindow> g_by_xid;
WsWindow g_next_window = 1;

bool g_down[256] = {};
bool g_toggled[256] = {};
int g_pointer_x = 0, g_pointer_y = 0;
LastPress g_last_press;

// Events read by wait() (which runs without the layer's lock) until pump() translates them.
std::mutex g_stash_lock;
std::deque<xcb_generic_event_t*> g_stash;

Window* find(WsWindow window) {
  auto it = g_windows.find(window);
  return it == g_windows.end() ? nullptr : &it->second;
}

xcb_atom_t intern(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      g_conn, xcb_intern_atom(g_conn, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = reply ? reply->atom : 0;
  std::free(reply);
  return atom;
}

void round_trip() { std::free(xcb_get_input_focus_reply(g_conn, xcb_get_input_focus(g_conn), nullptr)); }

// Pixel store words are 0x00RRGGBB, so the screen must take 32-bit little-endian pixels of a
// 24-bit TrueColor visual as they are.
bool visual_matches(std::string& error) {
  const xcb_setup_t* setup = xcb_get_setup(g_conn);
  bool bpp32 = false;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
    if (it.data->depth == 24 && it.data->bits_per_pixel == 32) bpp32 = true;
  xcb_visualtype_t* visual = nullptr;
  for (auto d = xcb_screen_allowed_depths_iterator(g_screen); d.rem; xcb_depth_next(&d))
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == g_screen->root_visual) visual = v.data;
  bool ok = bpp32 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST && g_screen->root_depth == 24 &&
            visual && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xFF0000 &&
            visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
  if (!ok) error = "the X server's default visual is not 24-bit TrueColor with 32-bit pixels";
  return ok;
}

bool load_keymap() {
  xkb_keymap* keymap = xkb_x11_keymap_new_from_device(g_xkb, g_conn, g_keyboard_device, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap) return false;
  xkb_state* state = xkb_x11_state_new_from_device(keymap, g_conn, g_keyboard_device);
  if (!state) {
    xkb_keymap_unref(keymap);
    return false;
  }
  xkb_state_unref(g_keys);
  xkb_keymap_unref(g_keymap);
  g_keymap = keymap;
  g_keys = state;
  return true;
}

bool open_keyboard(std::string& error) {
  if (!xkb_x11_setup_xkb_extension(g_conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
    error = "the X server has no usable XKB extension";
    return false;
  }
  g_keyboard_device = xkb_x11_get_core_keyboard_device_id(g_conn);
  g_xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (g_keyboard_device < 0 || !g_xkb || !load_keymap()) {
    error = "cannot read the keyboard map from the X server";
    return false;
  }
  // A held key repeats as presses alone, without a release in between.
  uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  std::free(xcb_xkb_per_client_flags_reply(
      g_conn, xcb_xkb_per_client_flags(g_conn, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0), nullptr));
  return true;
}

bool shm_offered() {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(g_conn, &xcb_shm_id);
  if (!ext || !ext->present) return false;
  xcb_shm_query_version_reply_t* version = xcb_shm_query_version_reply(g_conn, xcb_shm_query_version(g_conn), nullptr);
  bool ok = version != nullptr;
  std::free(version);
  return ok;
}

void close();

bool open(std::string& error) {
  int screen_number = 0;
  g_conn = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(g_conn)) {
    const char* display = std::getenv("DISPLAY");
    error = std::string("cannot connect to the X server \"") + (display ? display : "") + "\"";
    xcb_disconnect(g_conn);
    g_conn = nullptr;
    return false;
  }
  auto roots = xcb_setup_roots_iterator(xcb_get_setup(g_conn));
  for (int i = 0; i < screen_number && roots.rem; ++i) xcb_screen_next(&roots);
  g_screen = roots.rem ? roots.data : nullptr;
  if (!g_screen) error = "the X server has no such screen";
  if (!g_screen || !visual_matches(error) || !open_keyboard(error)) {
    close();
    return false;
  }
  g_max_request_bytes = static_cast<size_t>(xcb_get_maximum_request_length(g_conn)) * 4;
  g_use_shm = shm_offered() && !std::getenv("ORVANE_X11_NO_SHM");
  g_wm_protocols = intern("WM_PROTOCOLS");
  g_wm_delete = intern("WM_DELETE_WINDOW");
  g_net_wm_name = intern("_NET_WM_NAME");
  g_utf8_string = intern("UTF8_STRING");
  if (xcb_query_pointer_reply_t* p = xcb_query_pointer_reply(g_conn, xcb_query_pointer(g_conn, g_screen->root), nullptr)) {
    g_pointer_x = p->root_x;
    g_pointer_y = p->root_y;
    std::free(p);
  }
  return true;
}

void release_shadow(Shadow& shadow) {
  if (shadow.segment) {
    xcb_shm_detach(g_conn, shadow.segment);
    shmdt(shadow.pixels);
  }
  shadow = Shadow{};
}

void destroy(Window& w) {
  release_shadow(w.shadow);
  xcb_free_gc(g_conn, w.gc);
  xcb_destroy_window(g_conn, w.xid);
}

void close() {
  if (g_conn) {
    for (auto& [handle, w] : g_windows) destroy(w);
    xcb_flush(g_conn);
  }
  g_windows.clear();
  g_by_xid.clear();
  {
    std::lock_guard<std::mutex> hold(g_stash_lock);
    for (xcb_generic_event_t* event : g_stash) std::free(event);
    g_stash.clear();
  }
  xkb_state_unref(g_keys);
  xkb_keymap_unref(g_keymap);
  xkb_context_unref(g_xkb);
  g_keys = nullptr;
  g_keymap = nullptr;
  g_xkb = nullptr;
  if (g_conn) xcb_disconnect(g_conn);
  g_conn = nullptr;
  g_screen = nullptr;
  g_presented_since_flush = false;
  g_lost_reported = false;
  std::fill(std::begin(g_down), std::end(g_down), false);
  std::fill(std::begin(g_toggled), std::end(g_toggled), false);
  g_last_press = LastPress{};
}

void screen_size(int& width, int& height) {
  width = g_screen ? g_screen->width_in_pixels : 0;
  height = g_screen ? g_screen->height_in_pixels : 0;
}

void set_title(WsWindow window, const char* title) {
  Window* w = find(window);
  if (!w) return;
  const char* text = title ? title : "";
  uint32_t length = static_cast<uint32_t>(std::strlen(text));
  xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, w->xid, XCB_ATOM_WM_NAME, g_utf8_string, 8, length, text);
  xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, w->xid, g_net_wm_name, g_utf8_string, 8, length, text);
}

WsWindow create_window(int x, int y, int width, int height, const char* title) {
  if (!g_conn || width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
  Window w;
  w.xid = xcb_generate_id(g_conn);
  // No background: the server leaves exposed areas alone until the window repaints them.
  uint32_t values[] = {XCB_BACK_PIXMAP_NONE,
                       XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
                           XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                           XCB_EVENT_MASK_POINTER_MOTION};
  xcb_void_cookie_t made = xcb_create_window_checked(
      g_conn, XCB_COPY_FROM_PARENT, w.xid, g_screen->root, static_cast<int16_t>(x), static_cast<int16_t>(y),
      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
      g_screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
  if (xcb_generic_error_t* failed = xcb_request_check(g_conn, made)) {
    std::free(failed);
    return 0;
  }
  w.gc = xcb_generate_id(g_conn);
  uint32_t no_exposures = 0;
  xcb_create_gc(g_conn, w.gc, w.xid, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
  xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, w.xid, g_wm_protocols, XCB_ATOM_ATOM, 32, 1, &g_wm_delete);
  static const char kClass[] = "orvanexwin32\0OrvaneXWin32";
  xcb_change_property(g_conn, XCB_PROP_MODE_REPLACE, w.xid, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass, kClass);
  w.width = width;
  w.height = height;
  w.origin_x = w.frame_x = x;
  w.origin_y = w.frame_y = y;
  WsWindow handle = g_next_window++;
  g_by_xid[w.xid] = handle;
  g_windows[handle] = w;
  set_title(handle, title);
  return handle;
}

void destroy_window(WsWindow window) {
  Window* w = find(window);
  if (!w) return;
  destroy(*w);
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

void move(WsWindow window, int x, int y) {
  Window* w = find(window);
  if (!w) return;
  uint32_t values[] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  xcb_configure_window(g_conn, w->xid, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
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
  xcb_configure_window(g_conn, w->xid, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  if (w->width == width && w->height == height) return;
  w->width = width;
  w->height = height;
  WsMessage size;
  size.kind = WsMessageKind::size;
  size.window = window;
  size.width = width;
  size.height = height;
  if (WsHandler handler = ws_handler()) handler(size);
}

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

// ---- presentation ----

bool attach_shm(Shadow& shadow, int width, int height) {
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* memory = shmat(id, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  xcb_shm_seg_t segment = xcb_generate_id(g_conn);
  xcb_generic_error_t* failed = xcb_request_check(g_conn, xcb_shm_attach_checked(g_conn, segment, id, 0));
  // Marked for removal at once: the segment goes away when both sides have detached.
  shmctl(id, IPC_RMID, nullptr);
  if (failed) {
    std::free(failed);
    shmdt(memory);
    return false;
  }
  shadow.pixels = static_cast<uint32_t*>(memory);
  shadow.segment = segment;
  return true;
}

void size_shadow(Shadow& shadow, int width, int height) {
  if (shadow.pixels && shadow.width == width && shadow.height == height) return;
  release_shadow(shadow);
  if (g_use_shm && !attach_shm(shadow, width, height)) g_use_shm = false;  // e.g. a remote server
  if (!shadow.pixels) {
    shadow.heap.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    shadow.pixels = shadow.heap.data();
  }
  shadow.width = width;
  shadow.height = height;
  shadow.valid = false;
}

// Copies the band into the shadow and sends it from there.
void send(Window& w, const WsPixels& pixels, int x, int y, int width, int height) {
  Shadow& s = w.shadow;
  for (int row = y; row < y + height; ++row)
    std::memcpy(s.pixels + static_cast<size_t>(row) * s.width + x,
                pixels.bits + static_cast<size_t>(row) * pixels.width + x, static_cast<size_t>(width) * 4);
  g_presented_since_flush = true;
  if (s.segment) {
    xcb_shm_put_image(g_conn, w.xid, w.gc, static_cast<uint16_t>(s.width), static_cast<uint16_t>(s.height),
                      static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), static_cast<int16_t>(x), static_cast<int16_t>(y), 24,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, s.segment, 0);
    return;
  }
  constexpr size_t kHeader = 24;  // PutImage request without its data
  size_t row_bytes = static_cast<size_t>(width) * 4;
  int rows_per_request = static_cast<int>(std::max<size_t>(1, (g_max_request_bytes - kHeader) / row_bytes));
  std::vector<uint32_t> chunk;
  for (int top = y; top < y + height; top += rows_per_request) {
    int rows = std::min(rows_per_request, y + height - top);
    const uint32_t* data = s.pixels + static_cast<size_t>(top) * s.width + x;
    if (width != s.width) {  // rows of the band are not contiguous in the shadow
      chunk.resize(static_cast<size_t>(width) * static_cast<size_t>(rows));
      for (int r = 0; r < rows; ++r)
        std::memcpy(chunk.data() + static_cast<size_t>(r) * width, data + static_cast<size_t>(r) * s.width, row_bytes);
      data = chunk.data();
    }
    xcb_put_image(g_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, w.xid, w.gc, static_cast<uint16_t>(width),
                  static_cast<uint16_t>(rows), static_cast<int16_t>(x), static_cast<int16_t>(top), 0, 24,
                  static_cast<uint32_t>(row_bytes * rows), reinterpret_cast<const uint8_t*>(data));
  }
}

// The first and last differing column of one row within [left, right), or false when equal.
bool row_change(const uint32_t* now, const uint32_t* before, int left, int right, int& first, int& last) {
  if (std::memcmp(now + left, before + left, static_cast<size_t>(right - left) * 4) == 0) return false;
  first = left;
  while (now[first] == before[first]) ++first;
  last = right - 1;
  while (now[last] == before[last]) --last;
  return true;
}

void send_changes(Window& w, const WsPixels& pixels, int left, int top, int right, int bottom) {
  Shadow& s = w.shadow;
  int band_top = -1, band_left = 0, band_right = 0;
  for (int y = top; y <= bottom; ++y) {
    int first = 0, last = 0;
    bool changed = y < bottom && row_change(pixels.bits + static_cast<size_t>(y) * pixels.width,
                                            s.pixels + static_cast<size_t>(y) * s.width, left, right, first, last);
    if (changed && band_top < 0) {
      band_top = y;
      band_left = first;
      band_right = last + 1;
    } else if (changed) {
      band_left = std::min(band_left, first);
      band_right = std::max(band_right, last + 1);
    } else if (band_top >= 0) {
      send(w, pixels, band_left, band_top, band_right - band_left, y - band_top);
      band_top = -1;
    }
  }
}

void present(WsWindow window, const WsPixels& pixels, const WsRect& area, WsPresentMode mode) {
  Window* w = find(window);
  if (!w || !pixels.bits || pixels.width <= 0 || pixels.height <= 0) return;
  size_shadow(w->shadow, pixels.width, pixels.height);
  int left = std::max(area.x, 0), top = std::max(area.y, 0);
  int right = std::min(area.x + area.width, pixels.width), bottom = std::min(area.y + area.height, pixels.height);
  if (!w->shadow.valid) {  // nothing known about the server's copy yet: send it all
    left = top = 0;
    right = pixels.width;
    bottom = pixels.height;
    mode = WsPresentMode::repaint;
    w->shadow.valid = true;
  }
  if (left >= right || top >= bottom) return;
  if (mode == WsPresentMode::repaint) send(*w, pixels, left, top, right - left, bottom - top);
  else send_changes(*w, pixels, left, top, right, bottom);
}

// Waits for the server to have read every image, so shared segments can be written again and
// the screen shows what was presented when flush returns.
void flush() {
  if (!g_conn) return;
  if (g_presented_since_flush) round_trip();
  else xcb_flush(g_conn);
  g_presented_since_flush = false;
}

void set_capture(WsWindow) {}  // the server grabs the pointer while a button is held
void release_capture() {}

void pointer_position(int& x, int& y) {
  x = g_pointer_x;
  y = g_pointer_y;
}

bool key_down(int vk) { return vk >= 0 && vk < 256 && g_down[vk]; }
bool key_toggled(int vk) { return vk >= 0 && vk < 256 && g_toggled[vk]; }

uint32_t tick_ms() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// ---- events ----

// The modifiers and buttons an event carries (as they were before it).
void take_state(uint16_t state) {
  g_down[kVkShift] = state & XCB_MOD_MASK_SHIFT;
  g_toggled[kVkCapital] = state & XCB_MOD_MASK_LOCK;
  g_down[kVkControl] = state & XCB_MOD_MASK_CONTROL;
  g_down[kVkMenu] = state & XCB_MOD_MASK_1;
  g_down[kVkLeftButton] = state & XCB_BUTTON_MASK_1;
  g_down[kVkMiddleButton] = state & XCB_BUTTON_MASK_2;
  g_down[kVkRightButton] = state & XCB_BUTTON_MASK_3;
  xkb_state_update_mask(g_keys, state & 0xFF, 0, 0, 0, 0, (state >> 13) & 3);
}

void track_pointer(Window& w, int root_x, int root_y, int x, int y) {
  g_pointer_x = root_x;
  g_pointer_y = root_y;
  w.origin_x = root_x - x;
  w.origin_y = root_y - y;
}

void deliver(const WsMessage& message) {
  if (WsHandler handler = ws_handler()) handler(message);
}

// The window of a key, button or motion event (they share one layout), after taking the
// event's modifier state and pointer position; 0 for a window that is not ours.
template <typename InputEvent>
WsWindow input_window(const InputEvent* e) {
  auto it = g_by_xid.find(e->event);
  if (it == g_by_xid.end()) return 0;
  take_state(e->state);
  track_pointer(g_windows[it->second], e->root_x, e->root_y, e->event_x, e->event_y);
  return it->second;
}

int virtual_key(xcb_keycode_t keycode, bool& extended) {
  xkb_layout_index_t layout = xkb_state_key_get_layout(g_keys, keycode);
  const xkb_keysym_t* syms = nullptr;
  uint32_t base = 0;
  if (layout != XKB_LAYOUT_INVALID && xkb_keymap_key_get_syms_by_level(g_keymap, keycode, layout, 0, &syms) > 0)
    base = syms[0];
  if (x11_is_keypad_keysym(base)) base = xkb_state_key_get_one_sym(g_keys, keycode);  // Num Lock decides
  int vk = x11_virtual_key(base, extended);
  // Keys of a non-Latin layout are named after the first layout, as on a PC keyboard.
  if (!vk && layout != 0 && xkb_keymap_key_get_syms_by_level(g_keymap, keycode, 0, 0, &syms) > 0)
    vk = x11_virtual_key(syms[0], extended);
  return vk;
}

void on_key(const xcb_key_press_event_t* e, bool press) {
  WsWindow window = input_window(e);
  if (!window) return;
  WsMessage m;
  m.kind = press ? WsMessageKind::key_down : WsMessageKind::key_up;
  m.window = window;
  m.vk = virtual_key(e->detail, m.extended);
  m.scan = e->detail >= 8 ? e->detail - 8 : 0;  // evdev numbering, which follows the PC scan codes
  if (m.vk == kVkCapital) g_toggled[kVkCapital] = press ? !(e->state & XCB_MOD_MASK_LOCK) : (e->state & XCB_MOD_MASK_LOCK);
  if (m.vk > 0 && m.vk < 256) g_down[m.vk] = press;
  if (press) xkb_state_key_get_utf8(g_keys, e->detail, m.text, sizeof m.text);
  deliver(m);
}

unsigned held_buttons() {
  unsigned held = 0;
  if (g_down[kVkLeftButton]) held |= kHeldLeft;
  if (g_down[kVkMiddleButton]) held |= kHeldMiddle;
  if (g_down[kVkRightButton]) held |= kHeldRight;
  return held;
}

constexpr int kButtonVk[] = {0, kVkLeftButton, kVkMiddleButton, kVkRightButton};

void on_button(const xcb_button_press_event_t* e, bool press) {
  WsWindow window = input_window(e);
  if (!window) return;
  WsMessage m;
  m.window = window;
  if (e->detail == 4 || e->detail == 5) {  // one wheel notch; its release carries nothing
    if (!press) return;
    m.kind = WsMessageKind::wheel;
    m.wheel_delta = e->detail == 4 ? kWheelStep : -kWheelStep;
    m.x = e->root_x;
    m.y = e->root_y;
    deliver(m);
    return;
  }
  if (e->detail < 1 || e->detail > 3) return;
  g_down[kButtonVk[e->detail]] = press;
  m.button = e->detail;
  m.x = e->event_x;
  m.y = e->event_y;
  m.held = held_buttons();
  m.kind = press ? WsMessageKind::button_down : WsMessageKind::button_up;
  if (press) {
    const LastPress& last = g_last_press;
    bool twice = last.window == m.window && last.button == m.button && e->time - last.time <= kDoubleClickMs &&
                 std::abs(last.x - m.x) <= kDoubleClickSlop && std::abs(last.y - m.y) <= kDoubleClickSlop;
    if (twice) {
      m.kind = WsMessageKind::button_double;
      g_last_press = LastPress{};  // a third click starts a new pair
    } else {
      g_last_press = {m.window, m.button, e->time, m.x, m.y};
    }
  }
  deliver(m);
}

void on_motion(const xcb_motion_notify_event_t* e) {
  WsWindow window = input_window(e);
  if (!window) return;
  WsMessage m;
  m.kind = WsMessageKind::motion;
  m.window = window;
  m.x = e->event_x;
  m.y = e->event_y;
  deliver(m);
}

// Expose rectangles come in runs (count says how many follow); a run is reported as one paint.
void on_expose(const xcb_expose_event_t* e) {
  auto it = g_by_xid.find(e->window);
  if (it == g_by_xid.end()) return;
  Window& w = g_windows[it->second];
  WsRect r{e->x, e->y, e->width, e->height};
  if (!w.exposing) {
    w.exposed = r;
    w.exposing = true;
  } else {
    int right = std::max(w.exposed.x + w.exposed.width, r.x + r.width);
    int bottom = std::max(w.exposed.y + w.exposed.height, r.y + r.height);
    w.exposed.x = std::min(w.exposed.x, r.x);
    w.exposed.y = std::min(w.exposed.y, r.y);
    w.exposed.width = right - w.exposed.x;
    w.exposed.height = bottom - w.exposed.y;
  }
  if (e->count != 0) return;
  w.exposing = false;
  WsMessage m;
  m.kind = WsMessageKind::paint;
  m.window = it->second;
  m.rect = w.exposed;
  deliver(m);
}

void on_configure(const xcb_configure_notify_event_t* e) {
  auto it = g_by_xid.find(e->window);
  if (it == g_by_xid.end()) return;
  Window& w = g_windows[it->second];
  // Coordinates are on the screen when the window sits on the root or the window manager sent them.
  if ((e->response_type & 0x80) || e->event == g_screen->root) {
    w.origin_x = w.frame_x = e->x;
    w.origin_y = w.frame_y = e->y;
  }
  if (e->width == w.width && e->height == w.height) return;
  w.width = e->width;
  w.height = e->height;
  WsMessage m;
  m.kind = WsMessageKind::size;
  m.window = it->second;
  m.width = e->width;
  m.height = e->height;
  deliver(m);
}

void on_client_message(const xcb_client_message_event_t* e) {
  auto it = g_by_xid.find(e->window);
  if (it == g_by_xid.end() || e->type != g_wm_protocols || e->data.data32[0] != g_wm_delete) return;
  WsMessage m;
  m.kind = WsMessageKind::close;
  m.window = it->second;
  deliver(m);
}

void translate(const xcb_generic_event_t* event) {
  switch (event->response_type & 0x7F) {
    case XCB_KEY_PRESS: on_key(reinterpret_cast<const xcb_key_press_event_t*>(event), true); break;
    case XCB_KEY_RELEASE: on_key(reinterpret_cast<const xcb_key_press_event_t*>(event), false); break;
    case XCB_BUTTON_PRESS: on_button(reinterpret_cast<const xcb_button_press_event_t*>(event), true); break;
    case XCB_BUTTON_RELEASE: on_button(reinterpret_cast<const xcb_button_press_event_t*>(event), false); break;
    case XCB_MOTION_NOTIFY: on_motion(reinterpret_cast<const xcb_motion_notify_event_t*>(event)); break;
    case XCB_EXPOSE: on_expose(reinterpret_cast<const xcb_expose_event_t*>(event)); break;
    case XCB_CONFIGURE_NOTIFY: on_configure(reinterpret_cast<const xcb_configure_notify_event_t*>(event)); break;
    case XCB_CLIENT_MESSAGE: on_client_message(reinterpret_cast<const xcb_client_message_event_t*>(event)); break;
    case XCB_MAPPING_NOTIFY: load_keymap(); break;  // the layout changed
    default: break;  // errors of requests nobody checks, and events not asked for
  }
}

xcb_generic_event_t* next_event() {
  {
    std::lock_guard<std::mutex> hold(g_stash_lock);
    if (!g_stash.empty()) {
      xcb_generic_event_t* event = g_stash.front();
      g_stash.pop_front();
      return event;
    }
  }
  return xcb_poll_for_event(g_conn);
}

// Requests still buffered go out first: the server's answers to them are what pumping waits for.
// A lost server is reported once, as the end of the message loop, so that a GUI waiting for
// events ends instead of waiting forever.
int pump() {
  if (!g_conn) return 0;
  xcb_flush(g_conn);
  int delivered = 0;
  while (xcb_generic_event_t* event = next_event()) {
    translate(event);
    std::free(event);
    ++delivered;
  }
  if (xcb_connection_has_error(g_conn) && !g_lost_reported) {
    g_lost_reported = true;
    WsMessage quit;
    quit.kind = WsMessageKind::quit;
    deliver(quit);
    ++delivered;
  }
  return delivered;
}

// Reads what has arrived into the stash; sleeps on the connection at most a short while,
// because another thread's round trip may take events off the socket meanwhile.
void wait() {
  if (!g_conn) return;
  xcb_flush(g_conn);
  auto stash_one = [] {
    xcb_generic_event_t* event = xcb_poll_for_event(g_conn);
    if (!event) return false;
    std::lock_guard<std::mutex> hold(g_stash_lock);
    g_stash.push_back(event);
    return true;
  };
  {
    std::lock_guard<std::mutex> hold(g_stash_lock);
    if (!g_stash.empty()) return;
  }
  if (stash_one()) return;
  pollfd fd{xcb_get_file_descriptor(g_conn), POLLIN, 0};
  if (xcb_connection_has_error(g_conn)) fd.fd = -1;  // nothing will come: just sleep
  poll(&fd, 1, 100);
  stash_one();
}

}  // namespace

const WindowSystem kX11WindowSystem = WINDOW_SYSTEM_TABLE("x11");

}  // namespace platform
