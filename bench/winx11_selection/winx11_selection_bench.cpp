// Time for xclip to read a 5.4 MB text that a window serves as CLIPBOARD: the INCR transfer
// through the selection helper, from xclip's start to its exit, with the window's event loop
// answering meanwhile. Median of 7 runs beside the target. Starts its own Xvfb.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/kit/xvfb.h"
#include "winx11/x11_win32.h"

extern char** environ;

namespace {

constexpr std::size_t kTextBytes = 5400000;
constexpr int kRuns = 7;
constexpr double kTargetMs = 1000;

using Clock = std::chrono::steady_clock;

std::string report_text() {
  std::string text;
  char line[96];
  for (int i = 0; text.size() < kTextBytes; ++i) {
    int n = std::snprintf(line, sizeof line,
                          "   DROP /srv/generated/dir%05d/file%06d-caf\xc3\xa9.dat\n", i / 100, i);
    text.append(line, static_cast<std::size_t>(n));
  }
  text.resize(kTextBytes);
  return text;
}

// Runs xclip -o and collects what it prints; the caller's thread keeps the window answering.
struct Reader {
  std::string out;
  int status = -1;
  std::atomic<bool> done{false};

  void run() {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
      done = true;
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    char* argv[] = {const_cast<char*>("xclip"),
                    const_cast<char*>("-o"),
                    const_cast<char*>("-selection"),
                    const_cast<char*>("clipboard"),
                    const_cast<char*>("-t"),
                    const_cast<char*>("UTF8_STRING"),
                    nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "xclip", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    char buffer[65536];
    for (ssize_t n; spawned == 0 && (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<std::size_t>(n));
    close(pipe_fds[0]);
    if (spawned == 0) waitpid(pid, &status, 0);
    done = true;
  }
};

// One transfer in ms, or a negative value when xclip did not get the text byte for byte.
double serve_once(Display* display, const std::string& text) {
  Reader reader;
  Clock::time_point start = Clock::now();
  std::thread runner([&] { reader.run(); });
  while (!reader.done) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      ov_win32_selection_event(display, &event);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  runner.join();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return reader.status == 0 && reader.out == text ? ms : -1;
}

}  // namespace

int main() {
  Xvfb server;
  if (server.display().empty()) {
    std::fprintf(stderr, "winx11_selection_bench: %s\n", server.error().c_str());
    return 1;
  }
  setenv("DISPLAY", server.display().c_str(), 1);
  unsetenv("ORVANE_WINDOW_SYSTEM");
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "winx11_selection_bench: cannot open the display\n");
    return 1;
  }
  Window w = XCreateSimpleWindow(display, 1, 0, 0, 200, 100, 0, 0, 0x00FFFFFF);
  XMapWindow(display, w);
  XSync(display, False);
  std::string text = report_text();
  if (!ov_win32_own_text(display, w, XInternAtom(display, "CLIPBOARD", False), text.data(),
                         static_cast<int>(text.size()), CurrentTime)) {
    std::fprintf(stderr, "winx11_selection_bench: the window did not get the selection\n");
    return 1;
  }
  std::vector<double> runs;
  for (int i = 0; i < kRuns; ++i) {
    double ms = serve_once(display, text);
    if (ms < 0) {
      std::fprintf(stderr,
                   "winx11_selection_bench: xclip did not read the text back byte for byte\n");
      return 1;
    }
    runs.push_back(ms);
  }
  std::sort(runs.begin(), runs.end());
  double median = runs[runs.size() / 2];
  long piece = XMaxRequestSize(display) * 4 - 24;  // a request less its header, as the helper sends
  long pieces = (static_cast<long>(text.size()) + piece - 1) / piece;
  std::printf(
      "serve %.1f MB to xclip by INCR (%ld pieces of up to %ld bytes): median %.0f ms (%.0f - "
      "%.0f) of %d "
      "runs, target <= %.0f ms: %s\n",
      double(text.size()) / 1e6, pieces, piece, median, runs.front(), runs.back(), kRuns, kTargetMs,
      median <= kTargetMs ? "met" : "MISSED");
  XCloseDisplay(display);
  return 0;
}
