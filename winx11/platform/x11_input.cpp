// Input from the X server: events become window-system messages. The keyboard goes through
// xkbcommon: the unshifted keysym of the key in the active layout picks the virtual key, and
// xkbcommon gives the typed text, after its compose tables have seen the key. Key and button state
// are taken from each event as it is delivered, so queries made while handling it see that moment.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
// xcb/xkb.h names a structure field after a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "winx11/platform/virtual_keys.h"
#include "winx11/platform/x11_backend.h"
#include "winx11/platform/x11_compose.h"
#include "winx11/platform/x11_deadline.h"
#include "winx11/platform/x11_keys.h"

namespace platform::x11 {
namespace {

constexpr uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 2;  // pixels either way
constexpr int kWheelStep = 120;

struct LastPress {
  WsWindow window = 0;
  int button = 0;
  uint32_t time = 0;
  int x = 0, y = 0;
};

xkb_context* g_xkb = nullptr;
xkb_keymap* g_keymap = nullptr;
xkb_state* g_keys = nullptr;
int32_t g_keyboard_device = -1;
uint8_t g_xkb_event = 0;  // the XKB extension's first event code

bool g_down[256] = {};
bool g_toggled[256] = {};
int g_pointer_x = 0, g_pointer_y = 0;
LastPress g_last_press;
bool g_lost_reported = false;  // the quit message for a broken connection was delivered

// Events read by wait() (which runs without the layer's lock) until pump() translates them.
std::mutex g_stash_lock;
std::deque<xcb_generic_event_t*> g_stash;

// wake() makes it readable and wait() watches it beside the connection; -1 when none could be
// made, and then a wait just ends after its short sleep.
int g_wake_fd = -1;

bool load_keymap() {
  xkb_keymap* keymap =
      xkb_x11_keymap_new_from_device(g_xkb, g_conn, g_keyboard_device, XKB_KEYMAP_COMPILE_NO_FLAGS);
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

}  // namespace

bool open_input(std::string& error) {
  if (!xkb_x11_setup_xkb_extension(
          g_conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
          XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &g_xkb_event, nullptr)) {
    error = "the X server has no usable XKB extension";
    return false;
  }
  g_keyboard_device = xkb_x11_get_core_keyboard_device_id(g_conn);
  g_xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (g_keyboard_device < 0 || !g_xkb || !load_keymap()) {
    error = "cannot read the keyboard map from the X server";
    return false;
  }
  open_compose(g_xkb);
  g_wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Changes of the keymap (another layout, a tool giving a spare key a symbol) reach a client
  // of the XKB extension as its own events only.
  xcb_xkb_select_events_details_t details{};
  details.affectNewKeyboard = details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
  uint16_t map_parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                       XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                       XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                       XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  xcb_xkb_select_events_aux(g_conn, static_cast<xcb_xkb_device_spec_t>(g_keyboard_device),
                            XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY,
                            0, 0, map_parts, map_parts, &details);
  // A held key repeats as presses alone, without a release in between.
  uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  std::free(xcb_xkb_per_client_flags_reply(
      g_conn,
      xcb_xkb_per_client_flags(g_conn, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0),
      nullptr));
  if (xcb_query_pointer_reply_t* p =
          xcb_query_pointer_reply(g_conn, xcb_query_pointer(g_conn, g_screen->root), nullptr)) {
    g_pointer_x = p->root_x;
    g_pointer_y = p->root_y;
    std::free(p);
  }
  return true;
}

namespace {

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

// The window of a key, button or motion event (they share one layout), after taking the
// event's modifier state and pointer position; 0 for a window that is not ours.
template <typename InputEvent>
WsWindow input_window(const InputEvent* e) {
  auto it = g_by_xid.find(e->event);
  if (it == g_by_xid.end()) return 0;
  note_server_time(e->time);
  take_state(e->state);
  track_pointer(g_windows[it->second], e->root_x, e->root_y, e->event_x, e->event_y);
  return it->second;
}

int virtual_key(xcb_keycode_t keycode, bool& extended) {
  xkb_layout_index_t layout = xkb_state_key_get_layout(g_keys, keycode);
  const xkb_keysym_t* syms = nullptr;
  uint32_t base = 0;
  if (layout != XKB_LAYOUT_INVALID &&
      xkb_keymap_key_get_syms_by_level(g_keymap, keycode, layout, 0, &syms) > 0)
    base = syms[0];
  if (x11_is_keypad_keysym(base))
    base = xkb_state_key_get_one_sym(g_keys, keycode);  // Num Lock decides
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
  if (m.vk == kVkCapital)
    g_toggled[kVkCapital] =
        press ? !(e->state & XCB_MOD_MASK_LOCK) : (e->state & XCB_MOD_MASK_LOCK);
  if (m.vk > 0 && m.vk < 256) g_down[m.vk] = press;
  xkb_keysym_t keysym = xkb_state_key_get_one_sym(g_keys, e->detail);
  if (press && compose(keysym, m.text, sizeof m.text) == Composed::own_text)
    xkb_state_key_get_utf8(g_keys, e->detail, m.text, sizeof m.text);
  // A character that no virtual key stands for (é on its own key, a symbol a tool mapped to a
  // spare key) still arrives, under its own keysym.
  if (!m.vk && xkb_keysym_to_utf32(keysym) != 0) {
    m.vk = kVkPacket;
    m.keysym = keysym;
  }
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
    bool twice = last.window == m.window && last.button == m.button &&
                 e->time - last.time <= kDoubleClickMs &&
                 std::abs(last.x - m.x) <= kDoubleClickSlop &&
                 std::abs(last.y - m.y) <= kDoubleClickSlop;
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
  // A resize request is answered by a ConfigureNotify (from the server, or from the window
  // manager when it redirects the request); those from before it carry an old geometry.
  if (w.configure_pending) {
    uint32_t sequence =
        reinterpret_cast<const xcb_generic_event_t*>(e)->full_sequence;  // widened by xcb
    if (static_cast<int32_t>(sequence - w.configure_sequence) < 0) return;
    w.configure_pending = false;
  }
  // Coordinates are on the screen when the window sits on the root or the window manager sent them.
  // The client area starts inside the border (a window manager that frames the window usually
  // takes the border away).
  if ((e->response_type & 0x80) || !w.reparented) {
    w.frame_x = e->x;
    w.frame_y = e->y;
    w.origin_x = e->x + e->border_width;
    w.origin_y = e->y + e->border_width;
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

void on_reparent(const xcb_reparent_notify_event_t* e) {
  auto it = g_by_xid.find(e->window);
  if (it != g_by_xid.end()) g_windows[it->second].reparented = e->parent != g_screen->root;
}

void on_client_message(const xcb_client_message_event_t* e) {
  auto it = g_by_xid.find(e->window);
  if (it == g_by_xid.end() || e->type != g_wm_protocols || e->data.data32[0] != g_wm_delete) return;
  WsMessage m;
  m.kind = WsMessageKind::close;
  m.window = it->second;
  deliver(m);
}

// A new keyboard or a changed map of the core keyboard: the keymap is read again.
void on_xkb(const xcb_generic_event_t* event) {
  const auto* e = reinterpret_cast<const xcb_xkb_map_notify_event_t*>(event);  // both begin alike
  bool changed = e->xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || e->xkbType == XCB_XKB_MAP_NOTIFY;
  if (changed && e->deviceID == g_keyboard_device) load_keymap();
}

void translate_one(const xcb_generic_event_t* event) {
  if (g_xkb_event && (event->response_type & 0x7F) == g_xkb_event) {
    on_xkb(event);
    return;
  }
  switch (event->response_type & 0x7F) {
    case XCB_KEY_PRESS: on_key(reinterpret_cast<const xcb_key_press_event_t*>(event), true); break;
    case XCB_KEY_RELEASE:
      on_key(reinterpret_cast<const xcb_key_press_event_t*>(event), false);
      break;
    case XCB_BUTTON_PRESS:
      on_button(reinterpret_cast<const xcb_button_press_event_t*>(event), true);
      break;
    case XCB_BUTTON_RELEASE:
      on_button(reinterpret_cast<const xcb_button_press_event_t*>(event), false);
      break;
    case XCB_MOTION_NOTIFY:
      on_motion(reinterpret_cast<const xcb_motion_notify_event_t*>(event));
      break;
    case XCB_EXPOSE: on_expose(reinterpret_cast<const xcb_expose_event_t*>(event)); break;
    case XCB_CONFIGURE_NOTIFY:
      on_configure(reinterpret_cast<const xcb_configure_notify_event_t*>(event));
      break;
    case XCB_REPARENT_NOTIFY:
      on_reparent(reinterpret_cast<const xcb_reparent_notify_event_t*>(event));
      break;
    case XCB_CLIENT_MESSAGE:
      on_client_message(reinterpret_cast<const xcb_client_message_event_t*>(event));
      break;
    case XCB_SELECTION_REQUEST:
      on_selection_request(reinterpret_cast<const xcb_selection_request_event_t*>(event));
      break;
    case XCB_SELECTION_NOTIFY:
      on_selection_notify(reinterpret_cast<const xcb_selection_notify_event_t*>(event));
      break;
    case XCB_SELECTION_CLEAR:
      on_selection_clear(reinterpret_cast<const xcb_selection_clear_event_t*>(event));
      break;
    case XCB_PROPERTY_NOTIFY:
      on_property_notify(reinterpret_cast<const xcb_property_notify_event_t*>(event));
      break;
    default: break;  // errors of requests nobody checks, and events not asked for
  }
}

void translate(const xcb_generic_event_t* event) {
  translate_one(event);
  event_translated();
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

}  // namespace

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
    ws_report_lost(server_stopped_answering()
                       ? "the X server did not answer within " + server_deadline_text()
                       : "the connection to the X server was closed");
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
  {
    ServerWait flushing;
    xcb_flush(g_conn);
  }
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
  pollfd fds[2] = {{xcb_get_file_descriptor(g_conn), POLLIN, 0}, {g_wake_fd, POLLIN, 0}};
  if (xcb_connection_has_error(g_conn)) fds[0].fd = -1;  // nothing will come: just sleep
  poll(fds, 2, 100);
  if (fds[1].revents & POLLIN) {
    uint64_t count;
    [[maybe_unused]] ssize_t taken = read(g_wake_fd, &count, sizeof count);
  }
  stash_one();
}

void wake() {
  if (g_wake_fd < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t given = write(g_wake_fd, &one, sizeof one);
}

void pointer_position(int& x, int& y) {
  x = g_pointer_x;
  y = g_pointer_y;
}

bool key_down(int vk) { return vk >= 0 && vk < 256 && g_down[vk]; }
bool key_toggled(int vk) { return vk >= 0 && vk < 256 && g_toggled[vk]; }

void close_input() {
  if (g_wake_fd >= 0) close(g_wake_fd);
  g_wake_fd = -1;
  {
    std::lock_guard<std::mutex> hold(g_stash_lock);
    for (xcb_generic_event_t* event : g_stash) std::free(event);
    g_stash.clear();
  }
  close_compose();
  xkb_state_unref(g_keys);
  xkb_keymap_unref(g_keymap);
  xkb_context_unref(g_xkb);
  g_keys = nullptr;
  g_keymap = nullptr;
  g_xkb = nullptr;
  std::fill(std::begin(g_down), std::end(g_down), false);
  std::fill(std::begin(g_toggled), std::end(g_toggled), false);
  g_last_press = LastPress{};
  g_lost_reported = false;
  g_xkb_event = 0;
}

}  // namespace platform::x11
