// The application window on a private Xvfb, against its targets: the real binary's first
// complete frame on the server, seen from outside; then, in this process, the window's own
// start-up, draw_all with warm caches, a resize until its redraw has been flushed, and keys and
// wheel notches sent through the server until the redraw's flush has returned, with a scan's
// 100,000-line report in the view.
//
//   window_bench [common options]   (for example --theme github-dark; they go to both)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/front/app_info.h"
#include "app/gui/gui_actions.h"
#include "app/gui/gui_events.h"
#include "app/gui/gui_state.h"
#include "app/gui/gui_window.h"
#include "first_frame.h"
#include "framework/options.h"
#include "report_tree.h"
#include "running_scan.h"
#include "sent_input.h"
#include "tests/kit/xvfb.h"
#include "top_window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStartRuns = 10;
constexpr int kDraws = 200;
constexpr int kKeys = 60;
constexpr int kResizes = 21;
constexpr int kPairs = 33334;  // three report lines a pair

FILE* g_out = stdout;  // the figures; the window's console echo goes to /dev/null

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Spread {
  double min, median, max;
};

Spread spread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

void print(const char* name, const Spread& s, double target) {
  std::fprintf(g_out, "%-44s min %8.3f  median %8.3f  max %8.3f ms   target <= %5.1f ms%s\n", name,
               s.min, s.median, s.max, target, s.median <= target ? "" : "  MISSED");
  std::fflush(g_out);
}

bool first_frames(const std::string& display, const std::vector<std::string>& args) {
  FirstFrame warm =
      first_frame(TWINSIFT_BIN, args, display);  // the binary and fonts into the cache
  if (!warm.error.empty()) {
    std::fprintf(stderr, "window_bench: %s\n", warm.error.c_str());
    return false;
  }
  std::vector<double> frames, polls;
  for (int run = 0; run < kStartRuns; ++run) {
    FirstFrame frame = first_frame(TWINSIFT_BIN, args, display);
    if (!frame.error.empty()) {
      std::fprintf(stderr, "window_bench: %s\n", frame.error.c_str());
      return false;
    }
    frames.push_back(frame.ms);
    polls.push_back(frame.poll_ms);
  }
  print("process start to first complete frame", spread(frames), 150);
  std::fprintf(g_out, "%-44s median %.3f ms (%dx%d read back whole)\n",
               "  resolution: one read-back", spread(polls).median, warm.width, warm.height);
  return true;
}

// Handles what the server has sent the window (the first expose among it), as the loop does.
void drain_events(int for_ms) {
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(for_ms);
  while (Clock::now() < end) {
    while (XPending(g_display)) {
      XEvent event;
      XNextEvent(g_display, &event);
      if (route_event(event, 0) == EventOutcome::redraw) draw_all();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Runs the loop's step until the running action has ended and been shown.
void run_until_idle() {
  while (action_running()) {
    XEvent event;
    XNextEvent(g_display, &event);
    gui_handle_event(event, 0);
  }
}

Spread draw_all_warm() {
  for (int i = 0; i < 5; ++i) draw_all();
  std::vector<double> times;
  for (int i = 0; i < kDraws; ++i) {
    Clock::time_point start = Clock::now();
    draw_all();
    times.push_back(ms_between(start, Clock::now()));
  }
  return spread(times);
}

// The window's size changed as a window manager changes it, and the events handled as the loop
// does until the window has drawn itself at that size.
double resize_to(int width, int height) {
  Clock::time_point start = Clock::now();
  XResizeWindow(g_display, g_window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  for (;;) {
    XEvent event;
    XNextEvent(g_display, &event);
    if (route_event(event, 0) == EventOutcome::redraw) draw_all();
    if (event.type == ConfigureNotify && event.xconfigure.width == width &&
        event.xconfigure.height == height)
      return ms_between(start, Clock::now());
  }
}

// From 760 x 560 to 1600 x 1000 and back, kResizes times; the first enlargement draws every
// widget's card at its new size for the first time, the later ones find them cached.
void resizes() {
  std::vector<double> cold, warm;
  for (int i = 0; i < kResizes; ++i) {
    const double ms = resize_to(1600, 1000);
    (i == 0 ? cold : warm).push_back(ms);
    resize_to(760, 560);
  }
  print("resize 760x560 to 1600x1000, first time", spread(cold), 16);
  print("resize 760x560 to 1600x1000, again", spread(warm), 16);
}

struct InputTimes {
  std::vector<double> from_arrival, from_send;
};

// What an input series changes (the view's first row, its cursor, the entry's length): an input
// counts only when it changed it, so one that went elsewhere gives no figure.
using InputEffect = int (*)();

// Sends one input and runs the loop's step on what arrives until the input's event (of
// event_type) has been handled and its redraw flushed (XFlush returns once the server has the
// frame).
template <typename Send>
void time_input(Send send, int event_type, InputEffect effect, InputTimes& times) {
  int before = effect();
  Clock::time_point sent = Clock::now();
  send();
  for (;;) {
    XEvent event;
    XNextEvent(g_display, &event);
    Clock::time_point arrived = Clock::now();
    bool redraw = route_event(event, 0) == EventOutcome::redraw;
    if (redraw) draw_all();
    if (event.type != event_type) continue;
    Clock::time_point flushed = Clock::now();
    if (!redraw || effect() == before) return;
    times.from_arrival.push_back(ms_between(arrived, flushed));
    times.from_send.push_back(ms_between(sent, flushed));
    return;
  }
}

void print_inputs(const char* name, const InputTimes& times) {
  if (times.from_arrival.size() < static_cast<std::size_t>(kKeys)) {
    std::fprintf(g_out, "%-44s only %zu of %d inputs did their work\n", name,
                 times.from_arrival.size(), kKeys);
    return;
  }
  print(name, spread(times.from_arrival), 16);
  Spread s = spread(times.from_send);
  std::fprintf(g_out, "%-44s min %8.3f  median %8.3f  max %8.3f ms\n", "  the same from the send",
               s.min, s.median, s.max);
}

// Keys alternate between two keysyms (there and back), kKeys in all.
InputTimes keys(SentInput& input, std::uint32_t there, std::uint32_t back, InputEffect effect) {
  InputTimes times;
  xcb_keycode_t codes[2] = {input.keycode(there), input.keycode(back)};
  for (int i = 0; i < kKeys; ++i)
    time_input([&] { input.key(codes[i % 2]); }, KeyPress, effect, times);
  return times;
}

// Wheel notches over the view, toward the user and back (buttons 5 and 4), kKeys in all.
InputTimes wheel_notches(SentInput& input, int x, int y) {
  InputTimes times;
  const std::uint8_t buttons[2] = {5, 4};
  for (int i = 0; i < kKeys; ++i)
    time_input([&] { input.wheel(x, y, buttons[i % 2]); }, ButtonPress,
               [] { return g_view->top_row; }, times);
  return times;
}

void click(SentInput& input, int x, int y) {
  input.click(x, y);
  drain_events(600);  // the layer makes a double click of a second press within half a second
}

// Scans a generated tree through the Scan button's action, its report going into the view. The
// scan is of ".", so the paths are short and the report is about 5 MB.
bool fill_view(const ReportTree& tree) {
  if (chdir(tree.path().c_str()) != 0) return false;
  g_dir_entry->set_text(".");
  Clock::time_point start = Clock::now();
  run_action(GuiAction::scan, false);
  run_until_idle();
  double ms = ms_between(start, Clock::now());
  std::size_t lines = std::count(g_view->text.begin(), g_view->text.end(), '\n');
  std::fprintf(g_out, "%-44s %.1f ms: %zu lines, %.2f MB in the view\n", "scan and show_result", ms,
               lines, static_cast<double>(g_view->text.size()) / 1e6);
  return lines >= 100000;
}

// While the window scans a million files: repaints, progress, Escape and the close request.
int running_scan(const std::string& display, xcb_window_t server_window) {
  RunningScanTimes times = running_scan_times(display, server_window);
  if (!times.error.empty()) {
    std::fprintf(stderr, "window_bench: %s\n", times.error.c_str());
    return 1;
  }
  std::fprintf(g_out, "%-44s %.1f s to make; one scan %.2f s\n", "a tree of 1,000,000 sparse files",
               times.tree_seconds, times.scan_seconds);
  print("expose to repainted window, scan running", spread(times.expose_ms), 50);
  const bool in_range = times.updates_per_second >= 4 && times.updates_per_second <= 30;
  std::fprintf(g_out, "%-44s %.1f a second   target 4 to 30%s\n", "progress updates, scan running",
               times.updates_per_second, in_range ? "" : "  MISSED");
  print("Escape to \"scan: stopped\" shown", spread(times.escape_ms), 200);
  print("close request to exit, scan running", spread(times.close_ms), 500);
  return 0;
}

// The window in this process, on the same server and with the same options (parsed into g_opts).
int in_process(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  for (const char* name : {"ORVANE_WINDOW_SYSTEM", "ORVANE_THEME", "ORVANE_RENDER_MODE"})
    unsetenv(name);
  g_display = XOpenDisplay(nullptr);
  if (!g_display) return 1;
  TopWindowWatch watch(display);  // the window's id on the server, for the keys sent to it
  if (!watch.error().empty()) {
    std::fprintf(stderr, "window_bench: %s\n", watch.error().c_str());
    return 1;
  }
  Clock::time_point start = Clock::now();
  if (!gui_open()) return 1;
  std::fprintf(g_out, "%-44s %.3f ms (the example scan and the first draw_all)\n",
               "gui_open in this process", ms_between(start, Clock::now()));
  int width = 0, height = 0;
  xcb_window_t server_window = watch.mapped(Clock::now() + std::chrono::seconds(10), width, height);
  if (server_window == 0) {
    std::fprintf(stderr, "window_bench: the window was never mapped\n");
    return 1;
  }
  drain_events(300);
  print("draw_all warm, the example report", draw_all_warm(), 5);
  resizes();

  ReportTree tree(kPairs);
  if (tree.path().empty()) {
    std::fprintf(stderr, "window_bench: %s\n", tree.error().c_str());
    return 1;
  }
  if (!fill_view(tree)) {
    std::fprintf(stderr, "window_bench: the report is shorter than 100,000 lines\n");
    return 1;
  }
  print("draw_all warm, the 100,000-line report", draw_all_warm(), 5);

  SentInput input(display, server_window);
  if (!input.ok()) return 1;
  click(input, 380, 350);  // the view takes the focus
  print_inputs("wheel notch to flushed frame: down, up", wheel_notches(input, 380, 350));
  print_inputs("key to flushed frame: Page Down, Page Up",
               keys(input, XK_Next, XK_Prior, [] { return g_view->top_row; }));
  print_inputs("key to flushed frame: Down, Up",
               keys(input, XK_Down, XK_Up, [] { return g_view->cursor; }));
  click(input, 730, 28);  // the directory entry, after its text
  print_inputs("key to flushed frame: typing a, BackSpace", keys(input, 'a', XK_BackSpace, [] {
                 return static_cast<int>(g_dir_entry->text.size());
               }));
  return running_scan(display, server_window);
}

}  // namespace

int main(int argc, char** argv) {
  XInitThreads();
  int parsed = ov_options_parse(argc, argv, kAppName, kAppVersion, kAppUsage, app_option_list(),
                                app_log_columns(), g_opts);
  if (parsed == kOvParseAnswered) return 0;
  if (parsed != kOvParseContinue || !g_opts.rest.empty()) {
    std::fprintf(stderr, "usage: window_bench [common options]\n");
    return 2;
  }
  Xvfb server("1700x1100x24");  // room for the resized window
  if (server.display().empty()) {
    std::fprintf(stderr, "window_bench: %s\n", server.error().c_str());
    return 1;
  }
  if (!first_frames(server.display(), std::vector<std::string>(argv + 1, argv + argc))) return 1;
  // The window echoes every result to standard output, 5 MB of it for the report.
  std::fflush(stdout);
  int figures = dup(1);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (figures < 0 || null < 0 || dup2(null, 1) < 0) return 1;
  g_out = fdopen(figures, "w");
  int status = in_process(server.display());
  std::fflush(g_out);
  return status;
}
