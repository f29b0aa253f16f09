#include "app/gui/gui_window.h"

#include <cstdio>
#include <string>

#include "app/base/fmt.h"
#include "app/front/logic.h"
#include "app/gui/gui_actions.h"
#include "app/gui/gui_events.h"
#include "app/gui/gui_state.h"
#include "framework/options.h"
#include "framework/sampling.h"
#include "themes/themes.h"
#include "toolkit/cache.h"

namespace {

constexpr int kDefaultWidth = 760;
constexpr int kDefaultHeight = 560;
constexpr const char* kTitle = "twinsift - util_slatework";
constexpr const char* kFont = "-misc-fixed-medium-r-normal--13-*";
constexpr long kEventMask = KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            ExposureMask | StructureNotifyMask;

struct Geometry {
  int x, y, width, height;
};

Srgb srgb_of(const OvRgb& c) { return Srgb{c.r, c.g, c.b}; }

Geometry window_geometry(int screen) {
  if (g_opts.fullscreen)
    return {0, 0, OVXDisplayWidth(g_display, screen) - 2, OVXDisplayHeight(g_display, screen) - 2};
  int width = g_opts.width == 0 ? kDefaultWidth : g_opts.width;
  int height = g_opts.height == 0 ? kDefaultHeight : g_opts.height;
  return {20, 20, width, height};
}

std::uint32_t background_pixel(int screen) {
  const OvTheme* theme = ov_theme_active_ref();
  if (theme == nullptr) return OVXWhitePixel(g_display, screen);
  XColor colour{};
  colour.red = static_cast<unsigned short>(theme->bg.r * 257);
  colour.green = static_cast<unsigned short>(theme->bg.g * 257);
  colour.blue = static_cast<unsigned short>(theme->bg.b * 257);
  colour.flags = DoRed | DoGreen | DoBlue;
  if (!XAllocColor(g_display, OVXDefaultColormap(g_display, screen), &colour))
    return OVXWhitePixel(g_display, screen);
  return colour.pixel;
}

void register_styles(SStyle_Manager& styles) {
  const OvTheme* theme = ov_theme_active_ref();
  if (theme != nullptr) {
    styles.add_style_ex("default", srgb_of(theme->panel), srgb_of(theme->border),
                        srgb_of(theme->fg), srgb_of(theme->fg), 6, 1, kFont);
  } else {
    styles.add_style_ex("default", {225, 225, 225}, {120, 120, 120}, {60, 60, 60}, {20, 20, 20}, 6,
                        1, kFont);
  }
  styles.add_style_ex("dark", {45, 45, 48}, {20, 20, 22}, {200, 200, 200}, {240, 240, 240}, 6, 1,
                      kFont);
  for (std::size_t i = 0; i < styles.items.size(); ++i) {
    if (styles.items[i].name == "default") {
      styles.current = static_cast<int>(i);
      break;
    }
  }
}

// Every widget is made from the window's display, screen, window, GC and styles.
template <typename Widget>
Widget* make_widget(int screen, int x0, int y0, int x1, int y1) {
  Widget* widget = new Widget();
  place_widget(*widget, {g_display, screen, g_window, g_gc, g_styles}, x0, y0, x1, y1);
  return widget;
}

GtkLabel* make_label(int screen, const char* text, int x, int y, int w) {
  GtkLabel* label = make_widget<GtkLabel>(screen, x, y, x + w, y + 22);
  label->text = text;
  return label;
}

GtkEntry* make_entry(int screen, const char* placeholder, int x, int y, int w, const char* text) {
  GtkEntry* entry = make_widget<GtkEntry>(screen, x, y, x + w, y + 32);
  entry->placeholder = placeholder;
  entry->set_text(text);
  return entry;
}

GtkButton* make_button(int screen, const char* text, int x, int w) {
  GtkButton* button = make_widget<GtkButton>(screen, x, 124, x + w, 158);
  button->text = text;
  return button;
}

void create_widgets(int screen) {
  g_dir_label = make_label(screen, "Directory:", 20, 17, 115);
  g_min_label = make_label(screen, "Min size:", 20, 57, 115);
  g_keep_label = make_label(screen, "Keep:", 345, 57, 60);
  g_hint_label = make_label(screen,
                            "Scan and Plan only read; Delete copies removes non-kept files. Keep: "
                            "newest oldest largest smallest",
                            20, 92, 720);
  g_dir_entry =
      make_entry(screen, "directory tree (required, nothing scanned yet)", 145, 12, 595, "");
  g_min_entry = make_entry(screen, "1", 145, 52, 180, "1");
  g_keep_entry = make_entry(screen, "newest", 410, 52, 180, "newest");
  g_json_check = make_widget<GtkCheckButton>(screen, 610, 52, 740, 84);
  g_json_check->text = "JSON";
  g_json_check->set_active(false);
  g_scan_button = make_button(screen, "Scan", 20, 120);
  g_plan_button = make_button(screen, "Plan", 150, 120);
  g_delete_button = make_button(screen, "Delete copies", 280, 160);
  g_selftest_button = make_button(screen, "Run selftest", 450, 150);
  g_mock_button = make_button(screen, "Show mock", 610, 130);
  // Paths and error lines are shown as they are: an "&" in them is no mnemonic.
  g_status_label = make_label(screen, "", 20, 168, 720);
  g_status_label->mnemonic = false;
  g_view = make_widget<GtkTextView>(screen, 20, 196, 740, 512);
  g_view->editable = false;
  g_summary_label = make_label(screen, "", 20, 520, 720);
  g_summary_label->mnemonic = false;
  g_focused_entry = g_dir_entry;
}

void apply_theme_colours() {
  const OvTheme* theme = ov_theme_active_ref();
  if (theme == nullptr) return;
  Srgb panel = srgb_of(theme->panel);
  for (GtkEntry* entry : {g_dir_entry, g_min_entry, g_keep_entry}) entry->base_color = panel;
  g_json_check->box_color = panel;
  g_view->base_color = panel;
  for (GtkLabel* label :
       {g_dir_label, g_min_label, g_keep_label, g_hint_label, g_status_label, g_summary_label})
    label->selection_color = panel;
}

// Every action ends with a fresh frame, and input aimed at the frame before it is dropped.
void after_action() {
  discard_stale_input();
  draw_all();
}

void run_selftest() {
  g_status_label->set_text("selftest: running...");
  draw_all();
  Result result = logic_run({"--selftest"});
  show_result(result, fmt("selftest: rc %d", result.rc));
}

void install_callbacks() {
  g_scan_button->on_click = [] {
    run_action(0);
    after_action();
  };
  g_plan_button->on_click = [] {
    run_action(1);
    after_action();
  };
  g_delete_button->on_click = [] {
    run_action(2);
    after_action();
  };
  g_selftest_button->on_click = [] {
    run_selftest();
    after_action();
  };
  g_mock_button->on_click = [] {
    show_mock("mock data");
    after_action();
  };
  for (GtkEntry* entry : {g_dir_entry, g_min_entry, g_keep_entry})
    entry->on_activate = [] {
      run_action(0);
      after_action();
    };
}

// Returns when the window manager asks the window to close.
void event_loop(Atom wm_delete_window) {
  for (;;) {
    XEvent event;
    XNextEvent(g_display, &event);
    EventOutcome outcome = route_event(event, wm_delete_window);
    if (outcome == EventOutcome::close) return;
    if (outcome == EventOutcome::redraw) draw_all();
  }
}

}  // namespace

// The whole frame is drawn under the display lock, so a screenshot never sees half of one.
void draw_all() {
  XLockDisplay(g_display);
  XClearWindow(g_display, g_window);
  for (GtkLabel* label : {g_dir_label, g_min_label, g_keep_label, g_hint_label}) label->draw();
  for (GtkEntry* entry : {g_dir_entry, g_min_entry, g_keep_entry}) entry->draw();
  g_json_check->draw();
  for (GtkButton* button :
       {g_scan_button, g_plan_button, g_delete_button, g_selftest_button, g_mock_button})
    button->draw();
  XClearArea(g_display, g_window, 20, 168, 720, 22, False);
  g_status_label->draw();
  g_view->draw();
  XClearArea(g_display, g_window, 20, 520, 720, 22, False);
  g_summary_label->draw();
  XFlush(g_display);
  xf::retained_capture(g_display, g_window);
  XUnlockDisplay(g_display);
  ov_frame_drawn();
}

bool gui_open() {
  int screen = OVXDefaultScreen(g_display);
  Geometry geometry = window_geometry(screen);
  g_window = XCreateSimpleWindow(g_display, OVXRootWindow(g_display, screen), geometry.x,
                                 geometry.y, static_cast<unsigned>(geometry.width),
                                 static_cast<unsigned>(geometry.height), 1,
                                 OVXBlackPixel(g_display, screen), background_pixel(screen));
  if (g_window == 0) {
    std::fputs("twinsift: cannot create window\n", stderr);
    return false;
  }
  ov_start_common(g_display, g_window);
  XStoreName(g_display, g_window, kTitle);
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
  register_styles(*g_styles);

  create_widgets(screen);
  apply_theme_colours();
  install_callbacks();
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
