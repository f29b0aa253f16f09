// The event queue and the calls that read it. Every call first drains the window system's
// messages into the queue, so the queue reflects everything that has happened.
#include <mutex>
#include <optional>
#include <thread>

#include "winx11/platform/virtual_keys.h"
#include "winx11/window_internal.h"

namespace winx11 {

// Number of the latest event, raised before each one is stamped, so the first event carries 1.
// translate_key reads it straight after enqueue to file the key's text under the same number.
std::uint32_t g_serial = 0;

namespace {

// The thread that created the latest window; window-system messages belong to it.
std::optional<std::thread::id> g_window_thread;

bool matches_mask(int type, long mask) {
  switch (type) {
    case KeyPress: return mask & KeyPressMask;
    case KeyRelease: return mask & KeyReleaseMask;
    case ButtonPress: return mask & ButtonPressMask;
    case ButtonRelease: return mask & ButtonReleaseMask;
    case MotionNotify: return mask & PointerMotionMask;
    case Expose: return mask & ExposureMask;
    case ConfigureNotify: return mask & StructureNotifyMask;
    case PropertyNotify: return mask & PropertyChangeMask;
    default: return false;  // ClientMessage and the selection events have no mask
  }
}

// Searches from the oldest event and removes only the first match, so the rest keep their order.
// It returns False without waiting when nothing matches; a null event pointer still removes the
// match.
template <typename Match>
Bool take_first(XEvent* event, Match match) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  pump_messages();
  if (!g_display) return False;
  auto& queue = g_display->events;
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!match(it->type)) continue;
    if (event) *event = *it;
    queue.erase(it);
    return True;
  }
  return False;
}

}  // namespace

void note_window_thread() { g_window_thread = std::this_thread::get_id(); }

// The event is taken by value, so the caller's copy never gets the serial. Without a display the
// event is dropped, yet the serial still advances.
void enqueue(XEvent event, bool sent) {
  ++g_serial;
  event.xany.serial = g_serial;
  event.xany.send_event = sent ? True : False;
  event.xany.display = g_display;
  if (g_display) g_display->events.push_back(event);
}

void pump_messages() {
  // Once a window thread is noted, a call from another thread returns here and works with what is
  // already queued. Before that, any thread may pump.
  if (g_window_thread && *g_window_thread != std::this_thread::get_id()) return;
  platform::ws().pump();
}

unsigned state_mask() {
  using namespace platform;
  const WindowSystem& ws = platform::ws();
  unsigned mask = 0;
  if (ws.key_down(kVkShift)) mask |= ShiftMask;
  // Caps Lock counts by its toggle state, the other keys by being held down at the moment of the
  // call.
  if (ws.key_toggled(kVkCapital)) mask |= LockMask;
  if (ws.key_down(kVkControl)) mask |= ControlMask;
  if (ws.key_down(kVkMenu)) mask |= Mod1Mask;
  if (ws.key_down(kVkLeftButton)) mask |= Button1Mask;
  if (ws.key_down(kVkMiddleButton)) mask |= Button2Mask;
  if (ws.key_down(kVkRightButton)) mask |= Button3Mask;
  return mask;
}

}  // namespace winx11

using namespace winx11;

int XFlush(Display*) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  if (g_display) ++g_display->request;
  for (const auto& record : g_drawables)
    if (record->is_window) present_window(*record, platform::WsPresentMode::changed);
  platform::ws().flush();
  return 0;
}

int XSync(Display* display, Bool discard) {
  {
    std::lock_guard<std::recursive_mutex> hold(g_mu);
    pump_messages();
    // Cleared after the pump, so events the pump has just queued are discarded too.
    if (discard && g_display) g_display->events.clear();
  }
  return XFlush(display);
}

int XPending(Display*) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  pump_messages();
  return g_display ? static_cast<int>(g_display->events.size()) : 0;
}

int XNextEvent(Display*, XEvent* event) {
  for (;;) {
    {
      std::lock_guard<std::recursive_mutex> hold(g_mu);
      pump_messages();
      if (g_display && !g_display->events.empty()) {
        XEvent front = g_display->events.front();
        g_display->events.pop_front();
        if (event) *event = front;
        return 0;
      }
    }
    // Waits after this call has given up its hold on the lock, so other threads can enqueue
    // meanwhile. The loop then looks again, since a wake-up need not leave an event.
    platform::ws().wait();
  }
}

int XPeekEvent(Display* display, XEvent* event) {
  XEvent front;
  XNextEvent(display, &front);
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  // Put back directly rather than through enqueue, which would give it a new serial and cut a key
  // event off from its stored text.
  if (g_display) g_display->events.push_front(front);
  if (event) *event = front;
  return 0;
}

Bool XCheckTypedEvent(Display*, int type, XEvent* event) {
  return take_first(event, [type](int queued) { return queued == type; });
}

Bool XCheckMaskEvent(Display*, long mask, XEvent* event) {
  return take_first(event, [mask](int queued) { return matches_mask(queued, mask); });
}
