/*
 * Drives the application's real window inside the test process. Each fixture call queues native
 * input on the one shared display and window, then pumps the queue empty, so a test can check
 * widget state as soon as the call returns. The window outlives the single test, so set-up
 * restores its size first, then its widgets, then draws. Pixels are read back from the window
 * itself, not from the widgets.
 */
#include "tests/app/gui/window_session.h"

#include <cstdlib>
#include <cstring>

#include "app/gui/gui_actions.h"
#include "app/gui/gui_events.h"
#include "app/gui/gui_window.h"
#include "app/gui/window_focus.h"
#include "app/gui/window_layout.h"

namespace {

void open_once() {
  static bool opened = false;
  if (opened) return;
  setenv("ORVANE_WINDOW_SYSTEM", "headless", 1);
  g_display = XOpenDisplay(nullptr);
  ASSERT_NE(g_display, nullptr);
  ASSERT_TRUE(gui_open());
  // Set only after both steps succeed, so after a failed opening the next test tries again.
  opened = true;
}

// The texts, the check box and the focus as the window starts with them, and no deletion
// pending.
void reset_widgets() {
  drop_pending_delete();
  for (const WidgetRow& row : kWindowWidgets) {
    if (GtkEntry** const* entry = std::get_if<GtkEntry**>(&row.widget))
      (**entry)->set_text(row.text);
  }
  g_json_check->set_active(false);
  focus_widget(g_dir_entry);
}

}  // namespace

void start_window_here() {
  open_once();
  // A failed ASSERT returns only from open_once, so this check keeps the lines below from using a
  // window that did not open.
  if (::testing::Test::HasFatalFailure()) return;
  XResizeWindow(g_display, g_window, static_cast<unsigned>(kDefaultWindowSize.width),
                static_cast<unsigned>(kDefaultWindowSize.height));
  // The resize arrives as events; they are handled before the widgets are reset and drawn.
  pump_window_here();
  reset_widgets();
  draw_all();
}

void pump_window_here() {
  const Atom wm_delete = XInternAtom(g_display, "WM_DELETE_WINDOW", False);
  // Events queued while another is handled are taken in the same loop. Outcomes other than redraw
  // are ignored here.
  while (XPending(g_display) > 0) {
    XEvent event;
    XNextEvent(g_display, &event);
    if (route_event(event, wm_delete) == EventOutcome::redraw) draw_all();
  }
}

void WindowSession::SetUp() { start_window_here(); }

void WindowSession::pump() { pump_window_here(); }

void WindowSession::key(int vk, const std::string& text, unsigned modifiers) {
  headless_key(g_window, vk, text, modifiers);
  pump();
}

void WindowSession::character(unsigned long keysym, const std::string& text) {
  headless_character(g_window, keysym, text);
  pump();
}

void WindowSession::click(int x, int y, int button, unsigned modifiers) {
  headless_click(g_window, x, y, button, modifiers);
  pump();
}

void WindowSession::drag(int x0, int y0, int x1, int y1) {
  headless_drag(g_window, x0, y0, x1, y1);
  pump();
}

void WindowSession::wheel(int x, int y, int notches) {
  headless_wheel(g_window, x, y, notches);
  pump();
}

void WindowSession::resize(int width, int height) {
  XResizeWindow(g_display, g_window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  pump();
}

const WidgetRow* WindowSession::focused_row() {
  for (const WidgetRow& row : kWindowWidgets)
    if (widget_of(row) == focused_widget()) return &row;
  return nullptr;
}

std::vector<std::uint32_t> window_pixels(int& width, int& height) {
  XWindowAttributes attributes;
  XGetWindowAttributes(g_display, g_window, &attributes);
  width = attributes.width;
  height = attributes.height;
  std::vector<std::uint32_t> pixels;
  XImage* image = XGetImage(g_display, g_window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  // On failure the result is empty although width and height are already set.
  if (!image) return pixels;
  // A ZPixmap of depth 24 holds one 32-bit word a pixel.
  pixels.resize(static_cast<std::size_t>(width) * height);
  // Rows are copied one by one because bytes_per_line may include padding. At width 760, pixel (5,
  // 5) lands at index 3805.
  for (int y = 0; y < height; ++y)
    std::memcpy(&pixels[std::size_t(y) * width],
                image->data + std::size_t(y) * image->bytes_per_line, std::size_t(width) * 4);
  // Clears the unused top byte so that values compare equal to plain 0xRRGGBB colours.
  for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  XDestroyImage(image);
  return pixels;
}
