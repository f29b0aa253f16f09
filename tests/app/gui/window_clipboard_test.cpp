// The window's selections with another client, xclip: a path selected in the report copied out
// byte for byte, paths with any character pasted in from CLIPBOARD (Ctrl+V) and PRIMARY (a middle
// click) and scanned, and the targets the window offers.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/gui/window_driver.h"
#include "tests/kit/running_program.h"

namespace {

using Clock = std::chrono::steady_clock;

class WindowClipboard : public WindowTest {
 protected:
  // What the selection holds as xclip reads it; polled, because the window's ownership reaches
  // the server after the key that took it. Empty when nothing came within five seconds.
  std::string read_selection(const std::string& selection, const std::string& target = "") {
    std::vector<std::string> argv = {"xclip", "-o", "-selection", selection};
    if (!target.empty()) argv.insert(argv.end(), {"-t", target});
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    do {
      ProgramRun read = tool(argv);
      if (read.status == 0 && !read.out.empty()) return read.out;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return "";
  }

  // xclip owns the selection with text, as a terminal or a file manager would, until the end.
  void offer(const std::string& selection, const std::string& text) {
    const std::string file = dir.write("offered-" + selection, text);
    owner = std::make_unique<RunningProgram>(
        std::vector<std::string>{"xclip", "-quiet", "-selection", selection, file}, on_server());
    ASSERT_TRUE(owner->started());
    ASSERT_EQ(read_selection(selection), text);
  }

  // Waits until the directory entry shows something else than it did: the pasted text came.
  void wait_for_entry_change(const RgbImage& before) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (entry_pixels().rgb == before.rgb && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  RgbImage entry_pixels() const { return server_image(xid, 145, 12, 595, 32); }

  // A pair of equal files under root; the newer one is kept.
  void write_pair(const std::string& root) {
    set_mtime(dir.write(root + "/keep", "twin content"), 300);
    set_mtime(dir.write(root + "/copy", "twin content"), 100);
  }

  std::unique_ptr<RunningProgram> owner;
};

TEST_F(WindowClipboard, APathSelectedInTheReportIsCopiedOutByteForByte) {
  write_pair("tree");
  const std::string report = run_twinsift({dir / "tree"}).out;
  open();
  click(300, 28);
  type(dir / "tree");
  key("Return");
  ASSERT_TRUE(app->wait_for_output(mock_echo() + report, kActionMs)) << app->out();
  // The report's third line is the copy's: its tag, then the path.
  const std::string copy = dir / "tree/copy";
  const std::size_t third = report.find('\n', report.find('\n') + 1) + 1;
  const std::size_t tag = report.find(copy, third) - third;
  click(380, 400);
  for (const char* step : {"ctrl+Home", "Down", "Down", "Home"}) key(step);
  for (std::size_t i = 0; i < tag; ++i) key("Right");
  key("shift+End");
  key("ctrl+c");
  EXPECT_EQ(read_selection("clipboard"), copy);
  EXPECT_EQ(read_selection("primary"), copy);
  const std::string targets = read_selection("clipboard", "TARGETS");
  for (const char* target : {"TARGETS", "UTF8_STRING", "STRING"})
    EXPECT_NE(targets.find(target), std::string::npos) << targets;
  EXPECT_EQ(close().status, 0);
}

// Pasted paths go through the entry as they are: the scan finds the files under them.
TEST_F(WindowClipboard, PathsWithAnyCharacterArePastedAndScanned) {
  struct Case {
    const char* how;
    const char* selection;
    const char* root;
  };
  for (const Case& c : {Case{"ctrl+v", "clipboard", "fix/jos\u00e9/\u6587\u4ef6"},
                        Case{"middle click", "primary", "mid/\u00e9t\u00e9"}}) {
    SCOPED_TRACE(c.how);
    write_pair(c.root);
    const std::string path = dir / c.root;
    const std::string report = run_twinsift({path}).out;
    ASSERT_NE(report.find("1 duplicate groups"), std::string::npos) << report;
    open();
    offer(c.selection, path);
    const RgbImage before = entry_pixels();
    if (std::string(c.how) == "ctrl+v") {
      key("ctrl+v");  // the directory entry has the focus from the start
    } else {
      click(300, 28, 2);
    }
    wait_for_entry_change(before);
    key("Return");
    ASSERT_TRUE(app->wait_for_output(mock_echo() + report, kActionMs)) << app->out();
    EXPECT_EQ(close().status, 0);
    owner.reset();
  }
}

}  // namespace
