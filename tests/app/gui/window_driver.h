// The window as a person uses it, for the end-to-end tests: the real binary on a private Xvfb,
// driven by xdotool, checked through its console echo, its exit status and the server's pixels.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/kit/run_program.h"
#include "tests/kit/running_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/window_server.h"

constexpr int kActionMs = 20000;

inline bool exists(const std::string& path) {
  return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// A report with every path under `from` moved to `to`.
inline std::string with_root(std::string report, const std::string& from, const std::string& to) {
  for (size_t at = report.find(from); at != std::string::npos;
       at = report.find(from, at + to.size()))
    report.replace(at, from.size(), to);
  return report;
}

// Two groups and a unique file; the newest of each group survives.
inline void write_tree(const TempDir& dir, const std::string& root) {
  set_mtime(dir.write(root + "/a_keep", "same text one"), 300);
  set_mtime(dir.write(root + "/a_copy", "same text one"), 100);
  set_mtime(dir.write(root + "/sub/b_keep", "other & text"), 300);
  set_mtime(dir.write(root + "/sub/b_copy", "other & text"), 100);
  dir.write(root + "/unique", "only one of me");
}

class WindowTest : public WindowServer {
 protected:
  // Starts the window (with `env` added to its environment) and waits until it is on the server
  // and has echoed the example report.
  void open(const std::vector<std::string>& args = {},
            const std::map<std::string, std::optional<std::string>>& env = {}) {
    ProgramOptions options = on_server();
    options.env.insert(env.begin(), env.end());
    app = std::make_unique<RunningProgram>(twinsift_argv(args), options);
    ASSERT_TRUE(app->started());
    xid = find_window();
    pointer_x = pointer_y = -1;
    ASSERT_FALSE(xid.empty()) << app->err();
    ASSERT_TRUE(app->wait_for_output(mock_echo(), 10000)) << app->out();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  // The layer turns a second press within half a second into a double click.
  void click(int x, int y, int button = 1) {
    ASSERT_EQ(pointer_at(x, y, {"click", std::to_string(button)}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  }
  void press_at(int x, int y) { ASSERT_EQ(pointer_at(x, y, {"mousedown", "1"}), 0); }
  void release_at(int x, int y) {
    ASSERT_EQ(pointer_at(x, y, {"mouseup", "1"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  }
  void type(const std::string& text) {
    ASSERT_EQ(tool({"xdotool", "type", "--delay", "5", "--", text}).status, 0);
  }
  void key(const std::string& name) { ASSERT_EQ(tool({"xdotool", "key", name}).status, 0); }
  // Selects the whole entry under (x, y) and types over it.
  void replace_entry(int x, int y, const std::string& text) {
    click(x, y);
    key("ctrl+a");
    type(text);
  }

  // Runs the xdotool `command` with the pointer at (x, y) in the window. A --sync move waits for
  // the pointer to arrive, which never comes, for seconds, when it is already there.
  int pointer_at(int x, int y, std::vector<std::string> command) {
    std::vector<std::string> argv = {"xdotool"};
    if (x != pointer_x || y != pointer_y)
      argv.insert(argv.end(),
                  {"mousemove", "--sync", "--window", xid, std::to_string(x), std::to_string(y)});
    argv.insert(argv.end(), command.begin(), command.end());
    const int status = tool(argv).status;
    pointer_x = x;
    pointer_y = y;
    return status;
  }

  // Asks the window to close as a window manager does, and waits for the end.
  ProgramRun close() {
    request_close(xid);
    return app->finish(10000);
  }

  static std::string mock_echo() { return run_twinsift({"--logic", "mock"}).out; }
  static std::string selftest_echo() { return run_twinsift({"--selftest"}).out; }

  // The server's pixel at (x, y) of the window, 0x00RRGGBB.
  uint32_t pixel(int x, int y) const {
    RgbImage image = server_image(xid, x, y, 1, 1);
    return image.width == 1 ? image.at(0, 0) : 0xFFFFFFFFu;
  }

  // The window's size on the server, "WxH".
  std::string size() const {
    ProgramRun geometry = tool({"xdotool", "getwindowgeometry", xid});
    size_t at = geometry.out.find("Geometry: ");
    if (at == std::string::npos) return "";
    at += 10;
    return geometry.out.substr(at, geometry.out.find('\n', at) - at);
  }

  std::unique_ptr<RunningProgram> app;
  std::string xid;
  int pointer_x = -1, pointer_y = -1;  // where the window's last xdotool command left it
  TempDir dir;
};
