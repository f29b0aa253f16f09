#include "running_scan.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/gui/gui_actions.h"
#include "app/gui/gui_state.h"
#include "app/gui/gui_window.h"
#include "child_process.h"
#include "sent_input.h"
#include "tests/kit/cover_window.h"
#include "tests/kit/sparse_tree.h"
#include "top_window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kFiles = 1000000;
constexpr int kExposes = 10;
// Escape at these parts of a whole scan's time: in the walk, and in the reads near its end.
constexpr double kStopsAt[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
constexpr int kCloses = 5;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One step of the window's loop; the event it handled.
XEvent step() {
  XEvent event;
  XNextEvent(g_display, &event);
  gui_handle_event(event, 0);
  return event;
}

void start_scan(const std::string& tree) {
  g_dir_entry->set_text(tree);
  run_action(GuiAction::scan, false);
}

// A whole scan, with another window put over this one and taken away every quarter second: the
// expose figures, and the worker's messages (one a progress update, the last its end) a second.
void exposes_and_updates(const std::string& display, const std::string& tree,
                         RunningScanTimes& times) {
  const Atom work = XInternAtom(g_display, "TWINSIFT_WORK", False);
  int updates = 0;
  double running_ms = 0;
  while (static_cast<int>(times.expose_ms.size()) < kExposes) {
    start_scan(tree);
    const Clock::time_point start = Clock::now();
    Clock::time_point next_cover = start + std::chrono::milliseconds(250);
    while (action_running()) {
      if (Clock::now() >= next_cover) {
        { CoverWindow passing(display, 0, 0, 1000, 800); }
        const Clock::time_point gone = Clock::now();
        while (step().type != Expose) {
        }
        times.expose_ms.push_back(ms_since(gone));
        next_cover = Clock::now() + std::chrono::milliseconds(250);
        continue;
      }
      const XEvent event = step();
      if (event.type == ClientMessage && event.xclient.message_type == work) ++updates;
    }
    running_ms += ms_since(start);
    if (times.scan_seconds == 0) times.scan_seconds = running_ms / 1000;
  }
  times.updates_per_second = updates / (running_ms / 1000);
}

void escapes(SentInput& input, const std::string& tree, RunningScanTimes& times) {
  const xcb_keycode_t escape = input.keycode(0xFF1B);
  for (double part : kStopsAt) {
    start_scan(tree);
    const Clock::time_point start = Clock::now();
    while (ms_since(start) < part * times.scan_seconds * 1000 && action_running()) step();
    if (!action_running()) continue;  // this scan was over before the key
    const Clock::time_point pressed = Clock::now();
    input.key(escape);
    while (g_status_label->text != "scan: stopped") step();
    times.escape_ms.push_back(ms_since(pressed));
  }
}

// Asks the window to close as a window manager does.
void send_close(xcb_connection_t* conn, xcb_window_t window) {
  auto atom = [&](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
  };
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atom("WM_PROTOCOLS");
  message.data.data32[0] = atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(conn, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char*>(&message));
  xcb_flush(conn);
}

// The real binary in the tree's folder: "." typed into the directory entry (which has the focus
// from the start), Return, and the close request while the scan runs.
bool closes(const std::string& display, const std::string& tree, RunningScanTimes& times) {
  for (int run = 0; run < kCloses; ++run) {
    TopWindowWatch watch(display);
    int out_fd = -1;
    const pid_t pid = spawn_child(TWINSIFT_BIN, {}, display, out_fd, tree);
    if (pid < 0) return false;
    int width = 0, height = 0;
    const xcb_window_t window =
        watch.mapped(Clock::now() + std::chrono::seconds(10), width, height);
    if (window == 0) {
      end_child(pid);
      close(out_fd);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the first frame is up
    SentInput input(display, window);
    input.key(input.keycode('.'));
    input.key(input.keycode(0xFF0D));                             // Return
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // into the walk
    const Clock::time_point asked = Clock::now();
    send_close(watch.connection(), window);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0 && ms_since(asked) < 5000)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    times.close_ms.push_back(ms_since(asked));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      end_child(pid);
      close(out_fd);
      times.error = "the window did not end with status 0 on the close request";
      return false;
    }
    close(out_fd);
  }
  return true;
}

}  // namespace

RunningScanTimes running_scan_times(const std::string& display, xcb_window_t server_window) {
  RunningScanTimes times;
  char pattern[] = "/tmp/twinsift-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    times.error = std::string("mkdtemp: ") + std::strerror(errno);
    return times;
  }
  const std::string tree = pattern;
  const Clock::time_point making = Clock::now();
  if (!make_sparse_tree(tree, kFiles)) {
    times.error = std::string("making the tree: ") + std::strerror(errno);
  } else {
    times.tree_seconds = ms_since(making) / 1000;
    SentInput input(display, server_window);
    exposes_and_updates(display, tree, times);
    escapes(input, tree, times);
    if (!closes(display, tree, times) && times.error.empty())
      times.error = "the real window could not be measured";
  }
  std::error_code ec;
  std::filesystem::remove_all(tree, ec);
  return times;
}
