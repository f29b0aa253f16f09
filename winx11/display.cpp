// The one display, the drawable registry and its pixel stores, and the screen accessors.
#include <algorithm>
#include <cstdlib>

#include "winx11/window_internal.h"

namespace winx11 {

// Recursive because a thread that holds it through XLockDisplay locks it again in calls such as
// XInternAtom.
std::recursive_mutex g_mu;
Display* g_display = nullptr;
// A drawable's id is its index plus one, so erasing an element would renumber all those after it.
std::vector<std::unique_ptr<DrawableImpl>> g_drawables;
std::vector<std::unique_ptr<_XGC>> g_gcs;
std::map<Font, FontImpl> g_fonts;
Font g_next_font = 1;

namespace {

constexpr Visual kVisual{33, TrueColor, 0x00FF0000, 0x0000FF00, 0x000000FF, 8, 256};

using CloseCallback = void (*)(Display*);

// Registrations survive XCloseDisplay, which runs the callbacks but does not clear the list.
std::vector<CloseCallback>& close_callbacks() {
  static std::vector<CloseCallback> callbacks;
  return callbacks;
}

struct ScreenSize {
  int width;
  int height;
};

// The size of the screen that the root window stands for.
ScreenSize screen_size() {
  ScreenSize size{0, 0};
  platform::ws().screen_size(size.width, size.height);
  return size;
}

}  // namespace

// Id 1 is element 0. Zero and ids past the end give null, so callers must check the result.
DrawableImpl* find_drawable(XID id) {
  if (id == 0 || id > g_drawables.size()) return nullptr;
  return g_drawables[id - 1].get();
}

XID add_drawable(std::unique_ptr<DrawableImpl> record) {
  g_drawables.push_back(std::move(record));
  return XID(g_drawables.size());
}

bool make_dib(DrawableImpl& record, int width, int height) {
  std::unique_ptr<platform::Surface> surface = platform::create_surface(width, height);
  if (!surface) return false;
  // `bits` is a borrowed pointer into the surface. It is read before the move, which empties the
  // local pointer but leaves the pixels where they are.
  record.bits = surface->pixels.get();
  record.surface = std::move(surface);
  record.width = width;
  record.height = height;
  return true;
}

void resize_dib(DrawableImpl& record, int width, int height) {
  if (width <= 0 || height <= 0 || (width == record.width && height == record.height)) return;
  DrawableImpl scratch;
  // The new store is built aside, so when it cannot be created the record keeps its old pixels and
  // size.
  if (!make_dib(scratch, width, height)) return;
  std::fill_n(scratch.bits, std::size_t(width) * std::size_t(height), record.background);
  if (record.bits) {
    // Only the overlap is kept: going from 100x50 to 80x60 copies 50 rows of 80 pixels, and the
    // last 10 rows stay background. Source rows step by the old width and target rows by the new
    // one.
    const int rows = std::min(height, record.height), cols = std::min(width, record.width);
    for (int y = 0; y < rows; ++y)
      std::copy_n(record.bits + std::size_t(y) * record.width, cols,
                  scratch.bits + std::size_t(y) * width);
  }
  // Assigning the surface frees the old pixels, so it has to follow the copy. scratch.bits stays
  // valid because the record now owns that surface.
  record.surface = std::move(scratch.surface);
  record.bits = scratch.bits;
  record.width = width;
  record.height = height;
}

void free_dib(DrawableImpl& record) {
  record.surface.reset();
  record.bits = nullptr;
  record.width = 0;
  record.height = 0;
}

}  // namespace winx11

using namespace winx11;

Display* XOpenDisplay(const char*) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  // Opening again returns the same display without counting, so a single XCloseDisplay ends it for
  // every holder.
  if (g_display) return g_display;
  std::string error;  // the caller reports a display that cannot be opened
  if (!platform::ws_open(wnd_proc, error)) return nullptr;
  g_display = new Display();
  g_display->visual = kVisual;

  auto root = std::make_unique<DrawableImpl>();
  root->is_root = true;
  root->depth = 32;
  ScreenSize screen = screen_size();
  if (make_dib(*root, screen.width, screen.height))
    std::fill_n(root->bits, std::size_t(screen.width) * std::size_t(screen.height), 0u);
  add_drawable(std::move(root));  // registered even without pixels: the root is always id 1

  // Drawable 1 is the root, so it must be registered before the context is created for it.
  g_display->default_gc = XCreateGC(g_display, 1, 0, nullptr);
  return g_display;
}

int XCloseDisplay(Display*) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  if (g_display)
    for (CloseCallback callback : close_callbacks()) callback(g_display);
  platform::ws_close();  // takes every window off the screen
  forget_platform_atoms();
  // Emptying the registry restarts the ids, which gives the root id 1 again at the next open.
  g_drawables.clear();
  g_fonts.clear();  // g_next_font keeps counting
  g_gcs.clear();
  delete g_display;
  g_display = nullptr;
  return 0;
}

void ov_win32_on_close_display(CloseCallback callback) {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  std::vector<CloseCallback>& callbacks = close_callbacks();
  // A callback registered twice is kept once, so it runs once per close.
  if (callback && std::find(callbacks.begin(), callbacks.end(), callback) == callbacks.end())
    callbacks.push_back(callback);
}

// The text belongs to the platform layer, so the caller must not pass it to XFree.
const char* ov_win32_display_lost(Display*) {
  const std::string& reason = platform::ws_lost_reason();
  return reason.empty() ? nullptr : reason.c_str();
}

int XInitThreads(void) { return 1; }

// Needs a matching XUnlockDisplay on the same thread for each call; until then other threads block
// in every function that takes g_mu.
void XLockDisplay(Display*) { g_mu.lock(); }

void XUnlockDisplay(Display*) { g_mu.unlock(); }

// Each call advances the counter, so this is not a plain query.
std::uint32_t XNextRequest(Display* display) {
  if (!display) return 0;
  return ++display->request;
}

Bool XQueryExtension(Display*, const char*, int* major_opcode_return, int* first_event_return,
                     int* first_error_return) {
  // The outputs are zeroed although the answer is always False, so a caller that ignores it still
  // reads defined values.
  for (int* out : {major_opcode_return, first_event_return, first_error_return})
    if (out) *out = 0;
  return False;
}

// Fits only memory from malloc, such as the names from XGetAtomName.
int XFree(void* data) {
  std::free(data);
  return 1;
}

int OVXDefaultScreen(Display*) { return 0; }
Window OVXRootWindow(Display*, int) { return 1; }
std::uint32_t OVXBlackPixel(Display*, int) { return 0; }
std::uint32_t OVXWhitePixel(Display*, int) { return 0x00FFFFFF; }
int OVXDefaultDepth(Display*, int) { return 32; }
// Points into the Display itself, so it dies with XCloseDisplay.
Visual* OVXDefaultVisual(Display* display, int) { return display ? &display->visual : nullptr; }
GC OVXDefaultGC(Display* display, int) { return display ? display->default_gc : nullptr; }
Colormap OVXDefaultColormap(Display*, int) { return 1; }
// Asks the platform on each call and does not read the root's stored width.
int OVXDisplayWidth(Display*, int) { return screen_size().width; }
int OVXDisplayHeight(Display*, int) { return screen_size().height; }
