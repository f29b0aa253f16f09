// twinsift's entry: common options first, then exactly one route for what is left.
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/base/out_of_memory.h"
#include "app/base/result.h"
#include "app/front/app_info.h"
#include "app/front/logic.h"
#include "app/front/selftest.h"
#include "app/gui/gui_state.h"
#include "app/gui/gui_window.h"
#include "app/gui/window_signals.h"
#include "archive/commands.h"
#include "framework/options.h"
#include "winx11/x11_win32.h"

namespace {

int unknown_logic_command() {
  std::fputs("twinsift: unknown logic command\n", stderr);
  return 2;
}

std::vector<std::string> copy_args(const std::vector<const char*>& argv, size_t from) {
  std::vector<std::string> args;
  for (size_t i = from; i < argv.size(); ++i) args.emplace_back(argv[i]);
  return args;
}

// A report that standard output did not take ends the run with status 1, whatever it said.
int run_console(const std::vector<std::string>& args) {
  Result result = logic_run(args, LiveOutput::console);
  return print_result(result) ? result.rc : 1;
}

// The example data always exits 0, whatever its run reported, once it is written.
int run_mock() { return print_result(mock_result()) ? 0 : 1; }

int run_logic(const std::vector<const char*>& ov_rest) {
  if (ov_rest.size() == 2) return unknown_logic_command();
  const char* command = ov_rest[2];
  if (std::strcmp(command, "mock") == 0) return run_mock();
  if (std::strcmp(command, "selftest") == 0) return run_console({"--selftest"});
  if (std::strcmp(command, "run") == 0) return run_console(copy_args(ov_rest, 3));
  return unknown_logic_command();
}

// An empty DISPLAY names no server: the window fails to open as any X client would, instead of
// running on the headless window system where nobody can see it. That one is used only when
// ORVANE_WINDOW_SYSTEM asks for it.
bool display_named() {
  const char* chosen = std::getenv("ORVANE_WINDOW_SYSTEM");
  if (chosen && std::strcmp(chosen, "headless") == 0) return true;
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

int run_gui() {
  // Before the display's connection starts threads of its own.
  take_window_stop_signals();
  g_display = display_named() ? XOpenDisplay(nullptr) : nullptr;
  if (!g_display) {
    std::fputs("twinsift: cannot open display\n", stderr);
    return 1;
  }
  // A console echo into a closed pipe must not end the window; the echo is best effort.
  signal(SIGPIPE, SIG_IGN);
  return gui_main();
}

int run_route(const std::vector<const char*>& ov_rest) {
  if (ov_rest.size() == 1) {
    if (std::getenv("DISPLAY")) return run_gui();
    return run_console({});
  }
  if (std::strcmp(ov_rest[1], "--zolvo") == 0) {
    return zolvowrap::main_dispatch(static_cast<int>(ov_rest.size()) - 1, &ov_rest[1]);
  }
  if (std::strcmp(ov_rest[1], "--logic") == 0) return run_logic(ov_rest);
  return run_console(copy_args(ov_rest, 1));
}

// A standard descriptor that was closed is held by /dev/null, opened so that using it fails as on
// a closed one: otherwise the first file or directory opened would take its number, and the
// report would be written into it. glibc does the same for set-user-ID programs.
void hold_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    const int unusable = fd == STDIN_FILENO ? O_WRONLY : O_RDONLY;
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", unusable | O_NOCTTY);
  }
}

int run(int argc, char** argv) {
  // One heap for every thread: the walk's and the hashing's threads allocate little, and what
  // they free then goes back to the system with the rest instead of staying in their arenas.
  mallopt(M_ARENA_MAX, 1);
  XInitThreads();
  int parsed = ov_options_parse(argc, argv, kAppName, kAppVersion, kAppUsage, app_option_list(),
                                app_log_columns(), g_opts);
  if (parsed == kOvParseAnswered) return 0;
  if (parsed == kOvParseUsageError) return 2;

  static std::vector<const char*> ov_rest;
  ov_rest.push_back(argv[0]);
  for (const std::string& arg : g_opts.rest) ov_rest.push_back(arg.c_str());
  return run_route(ov_rest);
}

}  // namespace

int main(int argc, char** argv) {
  hold_closed_standard_descriptors();
  reserve_memory();
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    report_out_of_memory();
    return kOutOfMemoryStatus;
  }
}
