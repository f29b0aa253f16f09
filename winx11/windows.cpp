// Top-level windows: drawables whose pixel store is shown in a window of the window system.
#include <algorithm>
#include <mutex>

#include "winx11/window_internal.h"

namespace winx11 {
namespace {

using platform::WsWindow;

// The record of a window that still has its window-system window, else null.
DrawableImpl* live_window(Window w) {
  // The registry also holds pixmaps, the root and destroyed windows; their hwnd is 0, so the
  // second test turns them away.
  DrawableImpl* record = find_drawable(w);
  return record && record->hwnd ? record : nullptr;
}

WsWindow native(const DrawableImpl& record) { return static_cast<WsWindow>(record.hwnd); }

// Needs a pixel store: callers have just made one or have checked `bits`.
void fill(DrawableImpl& record, std::uint32_t pixel) {
  std::fill(record.bits, record.bits + static_cast<size_t>(record.width) * record.height, pixel);
}

}  // namespace
}  // namespace winx11

using namespace winx11;

// Builds the window in steps that can fail before the record is registered: pixel store first,
// then the window-system window. A failure therefore returns 0 without using up an id or leaving a
// record behind.
Window XCreateSimpleWindow(Display* display, Window, int x, int y, unsigned int width,
                           unsigned int height, unsigned int border_width, std::uint32_t border,
                           std::uint32_t background) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  // A null display opens the one display on demand, so a window can be the first thing a program
  // asks for.
  if (!display && !XOpenDisplay(nullptr)) return 0;
  auto record = std::make_unique<DrawableImpl>();
  record->is_window = true;
  record->depth = 32;
  record->background = background;
  // With each value limited to 32767, the casts to int below cannot change it.
  if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF || border_width > 0x7FFF)
    return 0;
  if (!make_dib(*record, static_cast<int>(width), static_cast<int>(height))) return 0;
  // make_dib leaves the contents unspecified, so the background must be written before anything
  // can be presented.
  fill(*record, background);
  // pump_messages delivers only on the thread noted here, which has to be the one that creates the
  // window.
  note_window_thread();
  record->border_width = static_cast<int>(border_width);
  WsWindow made = platform::ws().create_window(x, y, record->width, record->height,
                                               record->border_width, border, "Orvane");
  // Only the pixel store is released by hand; the record goes with its unique_ptr.
  if (!made) {
    free_dib(*record);
    return 0;
  }
  // Must precede add_drawable: the move leaves `record` empty.
  record->hwnd = made;
  Window id = add_drawable(std::move(record));
  // This link leads from a window-system message back to the record. It comes last because the id
  // exists only once the record is registered.
  platform::ws().set_user_data(made, id);
  return id;
}

// The record and its pixel store stay, so drawing to the id still works, and destroying the same
// window again skips the window system and returns 1.
int XDestroyWindow(Display*, Window w) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  DrawableImpl* record = find_drawable(w);
  if (!record) return 0;
  if (record->hwnd) platform::ws().destroy_window(native(*record));
  // From here on live_window refuses the id, so mapping it fails and setting its title or moving
  // it does nothing.
  record->hwnd = 0;
  record->mapped = false;
  return 1;
}

int XMapWindow(Display*, Window w) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  DrawableImpl* record = live_window(w);
  if (!record) return 0;
  // Set before presenting, because present_window shows mapped windows only.
  record->mapped = true;
  platform::ws().show(native(*record));
  // The repaint mode shows the whole store, not just recent changes, since the screen holds
  // nothing of a window that was hidden. Inside a frame it waits for the frame's end.
  present_window(*record, platform::WsPresentMode::repaint);
  return 1;
}

int XUnmapWindow(Display*, Window w) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  DrawableImpl* record = live_window(w);
  if (!record) return 0;
  // Only the visibility changes; whatever is drawn while the window is hidden appears at the next
  // XMapWindow.
  record->mapped = false;
  platform::ws().hide(native(*record));
  return 1;
}

int XStoreName(Display*, Window w, const char* name) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  // A null name clears the title. An unknown or destroyed window is passed over, and the call
  // still returns 1.
  if (DrawableImpl* record = live_window(w))
    platform::ws().set_title(native(*record), name ? name : "");
  return 1;
}

int XSelectInput(Display*, Window w, long mask) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  // Another client's window has no record here, so only the PropertyChangeMask bit counts and the
  // window system does the watching. For the layer's own windows the new mask replaces the old one
  // whole; bits to be kept must be passed again.
  if (w & kOvForeignWindow)
    platform::ws().watch_properties(w, mask & PropertyChangeMask);
  else if (DrawableImpl* record = find_drawable(w))
    record->event_mask = static_cast<std::uint32_t>(mask);
  return 1;
}

Status XSetWMProtocols(Display*, Window w, Atom* protocols, int count) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  DrawableImpl* record = find_drawable(w);
  // Only the first atom is kept, for on_close to send. An empty list leaves the earlier choice in
  // place.
  if (record && protocols && count > 0) record->wm_protocol = protocols[0];
  return 1;
}

// The property is the protocol's eighteen 32-bit fields in the order of the record.
void XSetWMNormalHints(Display* display, Window w, XSizeHints* hints) {
  if (!hints) return;
  const XSizeHints& h = *hints;
  // Format 32 takes 32-bit words, so the fields are laid out flat; their number must match the 18
  // passed below. Unset fields are written too, and `flags` tells the reader which ones hold:
  // PMinSize with PMaxSize is 16 + 32 = 48.
  const std::int32_t fields[] = {h.flags,
                                 h.x,
                                 h.y,
                                 h.width,
                                 h.height,
                                 h.min_width,
                                 h.min_height,
                                 h.max_width,
                                 h.max_height,
                                 h.width_inc,
                                 h.height_inc,
                                 h.min_aspect.x,
                                 h.min_aspect.y,
                                 h.max_aspect.x,
                                 h.max_aspect.y,
                                 h.base_width,
                                 h.base_height,
                                 h.win_gravity};
  XChangeProperty(display, w, XInternAtom(display, "WM_NORMAL_HINTS", False),
                  XInternAtom(display, "WM_SIZE_HINTS", False), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(fields), 18);
}

Status XGetWindowAttributes(Display*, Window w, XWindowAttributes* attributes) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  DrawableImpl* record = find_drawable(w);
  if (!record || !attributes) return 0;
  *attributes = XWindowAttributes{};
  attributes->width = record->width;
  attributes->height = record->height;
  attributes->border_width = record->border_width;
  attributes->depth = static_cast<int>(record->depth);
  // Points into the display record, so it is valid only while the display is open.
  attributes->visual = g_display ? &g_display->visual : nullptr;
  attributes->root = 1;
  attributes->c_class = 4;
  attributes->colormap = 1;
  // A destroyed window also reports IsUnmapped, because XDestroyWindow clears `mapped`.
  attributes->map_state = record->mapped ? IsViewable : IsUnmapped;
  // The record keeps a single mask, so both fields report the same one.
  attributes->all_event_masks = static_cast<std::int32_t>(record->event_mask);
  attributes->your_event_mask = static_cast<std::int32_t>(record->event_mask);
  // The record does not store a position; the window system is asked for it. Without a
  // window-system window x and y stay 0.
  if (record->hwnd) platform::ws().frame_position(native(*record), attributes->x, attributes->y);
  return 1;
}

// Works for any registered drawable, pixmaps included, and each output pointer may be null.
Status XGetGeometry(Display*, Drawable d, Window* root, int* x, int* y, unsigned int* width,
                    unsigned int* height, unsigned int* border_width, unsigned int* depth) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  DrawableImpl* record = find_drawable(d);
  if (!record) return 0;
  if (root) *root = 1;
  // The position is reported as 0, 0 for every drawable; XGetWindowAttributes is the call that
  // asks where a window is.
  if (x) *x = 0;
  if (y) *y = 0;
  if (width) *width = static_cast<unsigned>(record->width);
  if (height) *height = static_cast<unsigned>(record->height);
  if (border_width) *border_width = static_cast<unsigned>(record->border_width);
  if (depth) *depth = record->depth;
  return 1;
}

// Changes the pixel store only, so the screen follows at the next presentation, and no Expose is
// queued.
int XClearWindow(Display*, Window w) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  DrawableImpl* record = find_drawable(w);
  if (!record || !record->bits) return 0;
  fill(*record, record->background);
  return 1;
}

int XClearArea(Display*, Window w, int x, int y, unsigned int width, unsigned int height,
               Bool exposures) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  DrawableImpl* record = find_drawable(w);
  if (!record || !record->bits) return 0;
  // 64-bit arithmetic: x + width must not wrap for huge widths,
  // and the row pointers stay inside the store even when x lies beyond the window.
  long long left = std::min<long long>(std::max(x, 0), record->width), top = std::max(y, 0);
  // Never less than `left`, so a rectangle outside the window becomes an empty span. In a window
  // 100 wide, x = 150 and width 20 give left 100 and right 100, while x = -10 and width 30 give 0
  // and 20.
  long long right =
      std::max(left, std::min<long long>(record->width, static_cast<long long>(x) + width));
  // Needs no lower limit: with height 100, y = 120 gives top 120 and bottom 100, and the loop does
  // not run.
  long long bottom = std::min<long long>(record->height, static_cast<long long>(y) + height);
  for (long long row = top; row < bottom; ++row)
    std::fill(record->bits + row * record->width + left, record->bits + row * record->width + right,
              record->background);
  // The event repeats the caller's rectangle unclipped, even when no pixel was cleared.
  if (exposures) {
    XEvent event{};
    event.xexpose.type = Expose;
    event.xexpose.window = w;
    event.xexpose.x = x;
    event.xexpose.y = y;
    event.xexpose.width = static_cast<int>(width);
    event.xexpose.height = static_cast<int>(height);
    enqueue(event);
  }
  return 1;
}

// Asks the window system first, so that its size message reaches on_size, which resizes the store
// and queues the ConfigureNotify. The direct resize_dib at the end queues no event.
int XResizeWindow(Display*, Window w, unsigned int width, unsigned int height) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  DrawableImpl* record = live_window(w);
  if (!record) return 0;
  if (width > 0x7FFF || height > 0x7FFF) return 1;  // beyond any screen; the window keeps its size
  platform::ws().resize(native(*record), static_cast<int>(width), static_cast<int>(height));
  // The window system has normally reported the new size by now; this covers a refusal.
  resize_dib(*record, static_cast<int>(width), static_cast<int>(height));
  return 1;
}

int XMoveWindow(Display*, Window w, int x, int y) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  // The new position is not recorded here, as XGetWindowAttributes asks the window system for it.
  if (DrawableImpl* record = live_window(w)) platform::ws().move(native(*record), x, y);
  return 1;
}

int XMoveResizeWindow(Display* display, Window w, int x, int y, unsigned int width,
                      unsigned int height) {
  // Held across both calls, which take it again recursively, so no other thread can act between
  // the move and the resize.
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  XMoveWindow(display, w, x, y);
  // The result is the resize's alone: 0 when the window is gone. A size above 32767 is ignored,
  // but the move has been made.
  return XResizeWindow(display, w, width, height);
}

int XRaiseWindow(Display*, Window w) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  if (DrawableImpl* record = live_window(w)) platform::ws().raise(native(*record));
  return 1;
}

int XSetWindowBackground(Display*, Window w, std::uint32_t pixel) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  // Pixels already in the store keep their colour; the new one is used by later clears and for the
  // area a resize adds.
  if (DrawableImpl* record = find_drawable(w)) record->background = pixel;
  return 1;
}
