// Windows as plain records: nothing is drawn anywhere, and messages come only from the layer's
// own calls and from the test interface.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "winx11/platform/headless.h"
#include "winx11/platform/headless_internal.h"
#include "winx11/platform/window_system_table.h"

namespace platform {
namespace headless {

// Guards everything below and the property records: tests inject from other threads while the
// layer pumps.
std::mutex g_lock;

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

struct Window {
  HeadlessWindowInfo info;
  uint32_t user_data = 0;
};

std::condition_variable g_arrived;
std::map<WsWindow, Window> g_windows;
WsWindow g_next_window = 1;
struct KeyState {
  bool down[256] = {};
  bool toggled[256] = {};
};

// A message remembers the keys as they were when it was injected; while it is handled, the
// queries answer from that copy, as a native window system answers for the message's moment.
struct Queued {
  WsMessage message;
  KeyState keys;
};

std::deque<Queued> g_queue;
KeyState g_keys;
const KeyState* g_handled_keys = nullptr;  // the keys of the message being handled
int g_pointer_x = 0, g_pointer_y = 0;
bool g_tick_fixed = false;
uint32_t g_tick = 0;
WsWindow g_capture = 0;
bool g_woken = false;  // wake() came since the last wait() ended

Window* find(WsWindow window) {
  auto it = g_windows.find(window);
  return it == g_windows.end() ? nullptr : &it->second;
}

void queue_repaint(WsWindow window, const Window& w) {
  WsMessage paint;
  paint.kind = WsMessageKind::paint;
  paint.window = window;
  paint.rect = {0, 0, w.info.width, w.info.height};
  g_queue.push_back({paint, g_keys});
  g_arrived.notify_all();
}

bool open(std::string&) { return true; }

void close() {
  std::lock_guard<std::mutex> hold(g_lock);
  forget_properties();
  g_windows.clear();
  g_queue.clear();
  g_capture = 0;
}

void screen_size(int& width, int& height) {
  width = kScreenWidth;
  height = kScreenHeight;
}

WsWindow create_window(int x, int y, int width, int height, int border_width, uint32_t border_pixel,
                       const char* title) {
  std::lock_guard<std::mutex> hold(g_lock);
  WsWindow id = g_next_window++;
  Window& w = g_windows[id];
  w.info.x = x;
  w.info.y = y;
  w.info.width = width;
  w.info.height = height;
  w.info.border_width = border_width;
  w.info.border_pixel = border_pixel;
  w.info.title = title ? title : "";
  return id;
}

// Its queued messages go with it, as a native window system discards them, so none of them
// turns up later as a message for an unknown window.
void destroy_window(WsWindow window) {
  std::lock_guard<std::mutex> hold(g_lock);
  forget_window(window);
  g_windows.erase(window);
  std::erase_if(g_queue,
                [window](const Queued& queued) { return queued.message.window == window; });
  if (g_capture == window) g_capture = 0;
}

void set_user_data(WsWindow window, uint32_t value) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (Window* w = find(window)) w->user_data = value;
}

uint32_t user_data(WsWindow window) {
  std::lock_guard<std::mutex> hold(g_lock);
  Window* w = find(window);
  return w ? w->user_data : 0;
}

void show(WsWindow window) {
  std::lock_guard<std::mutex> hold(g_lock);
  Window* w = find(window);
  if (!w || w->info.visible) return;
  w->info.visible = true;
  queue_repaint(window, *w);
}

void hide(WsWindow window) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (Window* w = find(window)) w->info.visible = false;
}

void set_title(WsWindow window, const char* title) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (Window* w = find(window)) w->info.title = title ? title : "";
}

void move(WsWindow window, int x, int y) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (Window* w = find(window)) {
    w->info.x = x;
    w->info.y = y;
  }
}

// The size message is delivered before resize returns, as a native window manager sends it;
// a visible window is then repainted as a whole.
void resize(WsWindow window, int width, int height) {
  WsMessage size;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    Window* w = find(window);
    if (!w || width <= 0 || height <= 0) return;
    if (w->info.width == width && w->info.height == height) return;
    w->info.width = width;
    w->info.height = height;
    if (w->info.visible) queue_repaint(window, *w);
    size.kind = WsMessageKind::size;
    size.window = window;
    size.width = width;
    size.height = height;
  }
  if (WsHandler handler = ws_handler()) handler(size);
}

void raise(WsWindow) {}

void frame_position(WsWindow window, int& x, int& y) {
  std::lock_guard<std::mutex> hold(g_lock);
  Window* w = find(window);
  x = w ? w->info.x : 0;
  y = w ? w->info.y : 0;
}

void client_to_screen(WsWindow window, int& x, int& y) {
  int fx, fy;
  frame_position(window, fx, fy);
  x += fx;
  y += fy;
}

void screen_to_client(WsWindow window, int& x, int& y) {
  int fx, fy;
  frame_position(window, fx, fy);
  x -= fx;
  y -= fy;
}

void present(WsWindow window, const WsPixels& pixels, const WsRect& area, WsPresentMode) {
  std::lock_guard<std::mutex> hold(g_lock);
  Window* w = find(window);
  if (!w) return;
  ++w->info.presents;
  w->info.last_present = area;
  if (pixels.bits && pixels.width > 0 && pixels.height > 0) w->info.first_pixel = pixels.bits[0];
}

void flush() {}

void set_capture(WsWindow window) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_capture = window;
}

void release_capture() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_capture = 0;
}

void pointer_position(int& x, int& y) {
  std::lock_guard<std::mutex> hold(g_lock);
  x = g_pointer_x;
  y = g_pointer_y;
}

const KeyState& keys_now() { return g_handled_keys ? *g_handled_keys : g_keys; }

bool key_down(int vk) {
  std::lock_guard<std::mutex> hold(g_lock);
  return vk >= 0 && vk < 256 && keys_now().down[vk];
}

bool key_toggled(int vk) {
  std::lock_guard<std::mutex> hold(g_lock);
  return vk >= 0 && vk < 256 && keys_now().toggled[vk];
}

uint32_t tick_ms() {
  std::lock_guard<std::mutex> hold(g_lock);
  return now();
}

// Messages are taken one at a time so that the handler may queue more (and resize) meanwhile.
int pump() {
  int delivered = 0;
  for (;;) {
    Queued next;
    {
      std::lock_guard<std::mutex> hold(g_lock);
      if (g_queue.empty()) return delivered;
      next = g_queue.front();
      g_queue.pop_front();
      g_handled_keys = &next.keys;
    }
    if (WsHandler handler = ws_handler()) handler(next.message);
    {
      std::lock_guard<std::mutex> hold(g_lock);
      g_handled_keys = nullptr;
    }
    ++delivered;
  }
}

void wait() {
  std::unique_lock<std::mutex> hold(g_lock);
  g_arrived.wait_for(hold, std::chrono::milliseconds(100),
                     [] { return !g_queue.empty() || g_woken; });
  g_woken = false;
}

void wake() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_woken = true;
  g_arrived.notify_all();
}

}  // namespace

bool has_window(WsWindow window) { return find(window) != nullptr; }

void post(const WsMessage& message) {
  g_queue.push_back({message, g_keys});
  g_arrived.notify_all();
}

uint32_t now() {
  if (g_tick_fixed) return g_tick;
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace headless

using namespace headless;

bool headless_window_info(WsWindow window, HeadlessWindowInfo& info) {
  std::lock_guard<std::mutex> hold(g_lock);
  Window* w = find(window);
  if (!w) return false;
  info = w->info;
  return true;
}

void headless_inject(const WsMessage& message) {
  std::lock_guard<std::mutex> hold(g_lock);
  post(message);
}

void headless_set_key(int vk, bool down, bool toggled) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (vk < 0 || vk >= 256) return;
  g_keys.down[vk] = down;
  g_keys.toggled[vk] = toggled;
}

void headless_set_pointer(int x, int y) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_pointer_x = x;
  g_pointer_y = y;
}

void headless_set_tick(uint32_t tick) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_tick_fixed = true;
  g_tick = tick;
}

void headless_reset_input() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_keys = KeyState{};
  g_pointer_x = g_pointer_y = 0;
  g_tick_fixed = false;
  g_capture = 0;
}

WsWindow headless_capture() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_capture;
}

const WindowSystem kHeadlessWindowSystem = WINDOW_SYSTEM_TABLE("headless", headless);

}  // namespace platform
