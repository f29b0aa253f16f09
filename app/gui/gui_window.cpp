#include "app/gui/gui_window.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/gui/action_worker.h"
#include "app/gui/gui_actions.h"
#include "app/gui/gui_events.h"
#include "app/gui/gui_state.h"
#include "app/gui/removal_guard.h"
#include "app/gui/window_focus.h"
#include "app/gui/window_layout.h"
#include "app/gui/window_widgets.h"
#include "framework/options.h"
#include "framework/sampling.h"
#include "themes/themes.h"
#include "toolkit/cache.h"
#include "toolkit/window_look.h"

namespace {

constexpr const char* kTitle = "twinsift - util_slatework";
// How long a closing window waits for a stopped scan or plan, whose reads may hang on a slow or
// stuck disk: it still ends within half a second.
constexpr int kCloseWaitMs = 300;
constexpr long kEventMask = KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            ExposureMask | StructureNotifyMask;

struct Geometry {
  int x, y, width, height;
};

// A size asked for on the command line that would cut widgets off is raised to the minimum, and
// the window says so; a full-screen window takes the screen as it is.
Geometry window_geometry(int screen) {
  if (g_opts.fullscreen)
    return {0, 0, OVXDisplayWidth(g_display, screen) - 2, OVXDisplayHeight(g_display, screen) - 2};
  const WindowSize least = minimum_window_size();
  const int width = g_opts.width == 0 ? kDefaultWindowSize.width : g_opts.width;
  const int height = g_opts.height == 0 ? kDefaultWindowSize.height : g_opts.height;
  const int raised_width = std::max(width, least.width);
  const int raised_height = std::max(height, least.height);
  if (raised_width != width || raised_height != height)
    std::fprintf(stderr,
                 "twinsift: window size %dx%d raised to %dx%d, the smallest at which "
                 "nothing is cut off\n",
                 width, height, raised_width, raised_height);
  return {20, 20, raised_width, raised_height};
}

// The window manager keeps the window at least as large as its widgets need.
void tell_minimum_size() {
  const WindowSize least = minimum_window_size();
  XSizeHints hints{};
  hints.flags = PMinSize;
  hints.min_width = least.width;
  hints.min_height = least.height;
  XSetWMNormalHints(g_display, g_window, &hints);
}

// An action's end shows in a fresh frame, and the focus goes back to the directory entry, so that
// a key meant for the next run cannot press the same button again.
void after_action() {
  focus_widget(g_dir_entry);
  draw_all();
}

// What the entries hold is no longer what the pending deletion's plan was made from.
void entries_edited() { drop_pending_delete(); }

WidgetCore* button_of(Command command) {
  switch (command) {
    case Command::scan: return g_scan_button;
    case Command::plan: return g_plan_button;
    case Command::remove: return g_delete_button;
    default: return nullptr;
  }
}

// Called by a widget as it takes a click or a key; the routing redraws the window after it.
void run_command(Command command) {
  // The button pressed has the focus; Return in an entry leaves it there.
  const bool pressed_again = focused_widget() == button_of(command);
  switch (command) {
    case Command::none: return;
    case Command::scan: run_action(GuiAction::scan, pressed_again); break;
    case Command::plan: run_action(GuiAction::plan, pressed_again); break;
    case Command::remove: run_action(GuiAction::remove, pressed_again); break;
    case Command::selftest: run_gui_selftest(); break;
    case Command::mock: show_mock("mock data"); break;
  }
  // An action that started ends later, on the worker's message; a refusal has ended already.
  if (!action_running()) after_action();
}

// Returns when the window manager asks the window to close.
void event_loop(Atom wm_delete_window) {
  for (;;) {
    XEvent event;
    XNextEvent(g_display, &event);
    if (!gui_handle_event(event, wm_delete_window)) return;
  }
}

}  // namespace

// One frame: the widgets' own flushes show nothing of it, and the screen and every read-back
// (the sampling thread's screenshot too) get it whole, once it is drawn.
void draw_all() {
  ov_win32_begin_frame(g_display, g_window);
  XClearWindow(g_display, g_window);
  draw_widgets();
  ov_win32_end_frame(g_display, g_window);
  xf::retained_capture(g_display, g_window);
  ov_frame_drawn();
}

bool gui_handle_event(const XEvent& event, Atom wm_delete_window) {
  switch (work_message(event)) {
    case WorkMessage::tick:
      show_action_progress();
      draw_all();
      return true;
    case WorkMessage::done:
      finish_action();
      after_action();
      return true;
    case WorkMessage::none: break;
  }
  const EventOutcome outcome = route_event(event, wm_delete_window);
  if (outcome == EventOutcome::redraw) draw_all();
  return outcome != EventOutcome::close;
}

bool gui_open() {
  int screen = OVXDefaultScreen(g_display);
  Geometry geometry = window_geometry(screen);
  g_window = XCreateSimpleWindow(g_display, OVXRootWindow(g_display, screen), geometry.x,
                                 geometry.y, static_cast<unsigned>(geometry.width),
                                 static_cast<unsigned>(geometry.height), 1,
                                 OVXBlackPixel(g_display, screen),
                                 xf::window_background(g_display, screen, ov_theme_active_ref()));
  if (g_window == 0) {
    std::fputs("twinsift: cannot create window\n", stderr);
    return false;
  }
  ov_set_before_stop(finish_removal_before_stop);
  ov_start_common(g_display, g_window);
  XStoreName(g_display, g_window, kTitle);
  tell_minimum_size();
  XSelectInput(g_display, g_window, kEventMask);
  Atom wm_delete_window = XInternAtom(g_display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(g_display, g_window, &wm_delete_window, 1);
  XMapWindow(g_display, g_window);
  g_gc = OVXDefaultGC(g_display, screen);

  g_styles = new SStyle_Manager();
  g_styles->display = g_display;
  g_styles->window = g_window;
  g_styles->screen = screen;
  g_styles->gc = g_gc;
  xf::add_window_styles(*g_styles, ov_theme_active_ref());

  create_widgets({g_display, screen, g_window, g_gc, g_styles}, run_command, entries_edited);
  place_widgets({geometry.width, geometry.height});
  // Typing goes into the directory entry from the start.
  focus_widget(g_dir_entry);
  show_mock("mock data (launch)");
  draw_all();
  return true;
}

int gui_main() {
  if (!gui_open()) {
    XCloseDisplay(g_display);
    return 1;
  }
  event_loop(XInternAtom(g_display, "WM_DELETE_WINDOW", False));
  // A close during work stops it; a scan that cannot end by then is cut off with the process.
  end_action_for_close(kCloseWaitMs);
  const char* lost = ov_win32_display_lost(g_display);
  const std::string lost_reason = lost ? lost : "";
  // The sampling thread may be about to take a screenshot or stop the process: the end lock
  // comes before the display closes, and the process ends without static destructors.
  ov_lock_end();
  XCloseDisplay(g_display);
  if (!lost_reason.empty()) {
    std::fprintf(stderr, "twinsift: lost the display: %s\n", lost_reason.c_str());
    ov_end_process(1);
  }
  ov_end_process(0);
}
