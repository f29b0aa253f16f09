// The window as a person uses it: the real binary on a private Xvfb, driven by xdotool, checked
// through its console echo, its exit status and the server's pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/gui/window_driver.h"
#include "tests/kit/gated_dir.h"
#include "tests/kit/run_program.h"
#include "tests/kit/running_program.h"
#include "tests/kit/silent_server.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/window_server.h"

namespace {

TEST_F(WindowTest, StartsWithTheExampleAndClosesWithZero) {
  open();
  EXPECT_EQ(size(), "760x560");
  EXPECT_EQ(pixel(5, 5), 0xFFFFFFu);  // no theme: a white background
  EXPECT_NE(tool({"xwininfo", "-id", xid}).out.find("Border width: 1\n"), std::string::npos);
  ProgramRun run = close();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, mock_echo());
  EXPECT_EQ(run.err, run_twinsift({"--logic", "mock"}).err);
}

// Return in any entry scans; the echo is the console's report for the same arguments.
TEST_F(WindowTest, ReturnInAnEntryEchoesTheConsoleReport) {
  write_tree(dir, "tree");
  std::string expected = run_twinsift({dir / "tree", "--min-size", "1", "--keep", "newest"}).out;
  open();
  click(300, 28);  // the directory entry
  type(dir / "tree");
  key("Return");
  ASSERT_TRUE(app->wait_for_output(mock_echo() + expected, kActionMs)) << app->out();
  click(200, 68);  // the minimum-size and keep entries scan the same way
  key("Return");
  ASSERT_TRUE(app->wait_for_output(mock_echo() + expected + expected, kActionMs)) << app->out();
  click(500, 68);
  key("KP_Enter");
  std::string three = mock_echo() + expected + expected + expected;
  ASSERT_TRUE(app->wait_for_output(three, kActionMs)) << app->out();
  ProgramRun run = close();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, three);
}

TEST_F(WindowTest, JsonPlanAndCheckBoxReleasedOutside) {
  write_tree(dir, "tree");
  std::string plan =
      run_twinsift({dir / "tree", "--min-size", "1", "--keep", "oldest", "--plan"}).out;
  std::string json =
      run_twinsift({dir / "tree", "--min-size", "1", "--keep", "oldest", "--plan", "--json"}).out;
  open();
  click(300, 28);
  type(dir / "tree");
  replace_entry(500, 68, "oldest");
  // Pressed on the box and released outside: still unchecked.
  press_at(620, 68);
  release_at(700, 140);
  click(210, 141);  // Plan
  ASSERT_TRUE(app->wait_for_output(mock_echo() + plan, kActionMs)) << app->out();
  click(620, 68);  // now checked
  click(210, 141);
  ASSERT_TRUE(app->wait_for_output(mock_echo() + plan + json, kActionMs)) << app->out();
  ProgramRun run = close();
  EXPECT_EQ(run.out, mock_echo() + plan + json);
}

// The first press shows the console's plan and removes nothing; the second, the confirmation,
// removes what the console's deletion removes and echoes what it prints.
TEST_F(WindowTest, DeleteCopiesRemovesWhatTheConsoleRemoves) {
  write_tree(dir, "gui");
  write_tree(dir, "console");
  const std::vector<std::string> args = {dir / "console", "--min-size", "1", "--keep", "newest"};
  ProgramRun plan = run_twinsift({args[0], args[1], args[2], args[3], args[4], "--plan"});
  ProgramRun console =
      run_twinsift({args[0], args[1], args[2], args[3], args[4], "--delete", "--yes"});
  open();
  click(300, 28);
  type(dir / "gui");
  click(360, 141);  // Delete copies
  const std::string planned = mock_echo() + with_root(plan.out, dir / "console", dir / "gui");
  ASSERT_TRUE(app->wait_for_output(planned, kActionMs)) << app->out();
  EXPECT_TRUE(exists(dir / "gui/a_copy"));
  click(364, 141);  // and again
  const std::string expected = planned + with_root(console.out, dir / "console", dir / "gui");
  ASSERT_TRUE(app->wait_for_output(expected, kActionMs)) << app->out();
  ProgramRun run = close();
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.status, 0);
  for (const char* name : {"a_keep", "a_copy", "sub/b_keep", "sub/b_copy", "unique"})
    EXPECT_EQ(exists(dir / (std::string("gui/") + name)),
              exists(dir / (std::string("console/") + name)))
        << name;
  EXPECT_FALSE(exists(dir / "gui/a_copy"));
  EXPECT_TRUE(exists(dir / "gui/a_keep"));
}

// Copies written moments before the click go like any others: their times prove nothing, so
// their bytes decide.
TEST_F(WindowTest, DeleteCopiesRemovesFreshCopies) {
  write_tree(dir, "console");
  const std::string plan = with_root(
      run_twinsift({dir / "console", "--min-size", "1", "--keep", "newest", "--plan"}).out,
      dir / "console", dir / "fresh");
  const std::string expected = with_root(
      run_twinsift({dir / "console", "--min-size", "1", "--keep", "newest", "--delete", "--yes"})
          .out,
      dir / "console", dir / "fresh");
  open();
  click(300, 28);
  type(dir / "fresh");
  std::string echo = mock_echo();
  for (int run = 0; run < 10; ++run) {
    write_tree(dir, "fresh");
    // Delete copies twice; the pointer moves, or the move never ends.
    for (const std::string& step : {plan, expected}) {
      click(356 + 8 * (step == expected), 141);
      echo += step;
      ASSERT_TRUE(app->wait_for_output(echo, kActionMs)) << "run " << run << "\n"
                                                         << app->out() << app->err();
    }
  }
  ProgramRun run = close();
  EXPECT_EQ(run.err.find("not deleted"), std::string::npos) << run.err;
  EXPECT_FALSE(exists(dir / "fresh/a_copy"));
  EXPECT_TRUE(exists(dir / "fresh/a_keep"));
}

// Each refusal shows its error line and runs nothing; the echo goes to standard error.
TEST_F(WindowTest, RefusedEntriesRunNothing) {
  write_tree(dir, "tree");
  open();
  click(80, 141);  // Scan with no directory
  ASSERT_TRUE(
      app->wait_for_output("twinsift: type a directory (nothing scanned or deleted)\n", kActionMs));
  click(300, 28);
  type("-x");
  click(360, 141);  // Delete copies on a dash directory
  ASSERT_TRUE(app->wait_for_output("twinsift: GUI directory must not start with '-'\n", kActionMs));
  replace_entry(300, 28, dir / "tree");
  replace_entry(200, 68, "1000000001");
  click(360, 141);
  ASSERT_TRUE(app->wait_for_output("twinsift: GUI min-size is capped at 1000000000\n", kActionMs));
  replace_entry(200, 68, "1");
  // Neither a directory that is not there, nor a file, nor a keep word of no policy runs.
  const std::string missing = "twinsift: no such directory: " + dir / "missing";
  const std::string file = "twinsift: no such directory: " + dir / "tree/unique";
  const std::string keep = "twinsift: keep must be newest, oldest, largest or smallest";
  replace_entry(300, 28, dir / "missing");
  click(356, 141);
  ASSERT_TRUE(app->wait_for_output(missing + "\n", kActionMs)) << app->err();
  replace_entry(300, 28, dir / "tree/unique");
  click(364, 141);
  ASSERT_TRUE(app->wait_for_output(file + "\n", kActionMs)) << app->err();
  replace_entry(300, 28, dir / "tree");
  replace_entry(500, 68, "oldset");
  click(356, 141);
  ASSERT_TRUE(app->wait_for_output(keep + "\n", kActionMs)) << app->err();
  ProgramRun run = close();
  EXPECT_EQ(run.out, mock_echo());
  EXPECT_TRUE(exists(dir / "tree/a_copy"));
}

TEST_F(WindowTest, SelftestAndMockButtonsEcho) {
  const std::string selftest = selftest_echo();
  open();
  click(520, 141);
  ASSERT_TRUE(app->wait_for_output(mock_echo() + selftest, kActionMs)) << app->out();
  click(670, 141);
  ASSERT_TRUE(app->wait_for_output(mock_echo() + selftest + mock_echo(), kActionMs));
  EXPECT_EQ(close().status, 0);
}

// A press between two entries moves no focus: typing still goes to the directory entry.
TEST_F(WindowTest, ClickBetweenEntriesKeepsTheFocus) {
  write_tree(dir, "tree");
  std::string expected = run_twinsift({dir / "tree", "--min-size", "1", "--keep", "newest"}).out;
  open();
  click(300, 28);
  click(335, 68);  // between the minimum-size entry and the keep label
  type(dir / "tree");
  key("Return");
  ASSERT_TRUE(app->wait_for_output(mock_echo() + expected, kActionMs)) << app->out();
  close();
}

// A click on another button while a scan runs only says that one runs: it never runs, then or
// afterwards.
TEST_F(WindowTest, ClicksOnOtherButtonsWhileAScanRunsRunNothing) {
  write_tree(dir, "tree");
  GatedDir gated(dir / "tree");
  if (!gated.unavailable().empty()) GTEST_SKIP() << gated.unavailable();
  const std::string scan =
      with_root(run_twinsift({dir / "tree", "--min-size", "1", "--keep", "newest"}).out,
                dir / "tree", gated.path());
  open();
  click(300, 28);
  type(gated.path());
  click(80, 141);  // Scan: it reads nothing until the gate opens
  ASSERT_TRUE(gated.wait_for_held_read(kActionMs)) << app->err();
  click(360, 141);  // Delete copies, while the scan still runs
  gated.open_gate();
  ASSERT_TRUE(app->wait_for_output(mock_echo() + scan, kActionMs)) << app->out();
  // Events are taken in order: once a later click has echoed, a kept one would have run.
  click(520, 141);  // Run selftest
  ASSERT_TRUE(app->wait_for_output(selftest_echo(), kActionMs)) << app->out();
  ProgramRun run = close();
  EXPECT_EQ(run.out, mock_echo() + scan + selftest_echo());
  EXPECT_TRUE(exists(dir / "tree/a_copy"));
  EXPECT_TRUE(exists(dir / "tree/sub/b_copy"));
}

// After an action the keys go to the directory entry, not to the button pressed: Return scans
// and Space is typed, so neither confirms a deletion; each makes the next press a first one.
TEST_F(WindowTest, KeysAfterDeleteCopiesConfirmNothing) {
  write_tree(dir, "tree");
  const std::string plan =
      run_twinsift({dir / "tree", "--min-size", "1", "--keep", "newest", "--plan"}).out;
  const std::string scan = run_twinsift({dir / "tree", "--min-size", "1", "--keep", "newest"}).out;
  open();
  click(300, 28);
  type(dir / "tree");
  std::string echo = mock_echo();
  click(356, 141);  // Delete copies
  key("Return");
  echo += plan + scan;
  ASSERT_TRUE(app->wait_for_output(echo, kActionMs)) << app->out();
  click(364, 141);  // a first press again
  key("space");
  key("BackSpace");
  click(356, 141);  // and again, after an edit
  echo += plan + plan;
  ASSERT_TRUE(app->wait_for_output(echo, kActionMs)) << app->out();
  ProgramRun run = close();
  EXPECT_EQ(run.out, echo);
  EXPECT_TRUE(exists(dir / "tree/a_copy"));
  EXPECT_TRUE(exists(dir / "tree/sub/b_copy"));
}

// The reproduction: after the plan is shown its copy becomes the newer file, its survivor is
// touched and another copy is edited. The second press still keeps the survivor shown, removes
// the copy shown, and refuses the edited one.
TEST_F(WindowTest, DeleteCopiesRemovesThePlanShownWhateverChangedSince) {
  set_mtime(dir.write("tree/a", "pair of bytes"), 2000);
  set_mtime(dir.write("tree/b", "pair of bytes"), 1000);
  set_mtime(dir.write("tree/c", "pair of bytes"), 500);
  const std::string plan =
      run_twinsift({dir / "tree", "--min-size", "1", "--keep", "newest", "--plan"}).out;
  ASSERT_NE(plan.find("KEEP (newest): " + dir / "tree/a\n"), std::string::npos) << plan;
  open();
  click(300, 28);
  type(dir / "tree");
  click(210, 141);  // Plan
  click(356, 141);  // Delete copies
  ASSERT_TRUE(app->wait_for_output(mock_echo() + plan + plan, kActionMs)) << app->out();
  set_mtime(dir / "tree/b", 3000);
  set_mtime(dir / "tree/a", 2500);
  write_file(dir / "tree/c", "PAIR OF BYTES");
  click(364, 141);  // Delete copies again
  ASSERT_TRUE(app->wait_for_output("deleted " + dir / "tree/b\n", kActionMs)) << app->out();
  ProgramRun run = close();
  EXPECT_EQ(read_file(dir / "tree/a"), "pair of bytes");
  EXPECT_FALSE(exists(dir / "tree/b"));
  EXPECT_EQ(read_file(dir / "tree/c"), "PAIR OF BYTES");
  EXPECT_NE(run.err.find(dir / "tree/c: not deleted: its content changed since the scan\n"),
            std::string::npos)
      << run.err;
}

// A size that would cut widgets off is raised to the smallest that cuts nothing, and the
// window says so; the window manager is told that smallest size too.
TEST_F(WindowTest, GeometryFullscreenAndTheme) {
  open({"--geometry", "200x600"});
  EXPECT_EQ(size(), "760x600");
  ProgramRun hints = tool({"xprop", "-id", xid, "WM_NORMAL_HINTS"});
  EXPECT_NE(hints.out.find("program specified minimum size: 760 by 364"), std::string::npos)
      << hints.out;
  EXPECT_EQ(close().err,
            "twinsift: window size 200x600 raised to 760x600, the smallest at which "
            "nothing is cut off\n");
  open({"--fullscreen"});
  ProgramRun screen = tool({"xdotool", "getdisplaygeometry"});
  int width = std::stoi(screen.out);
  int height = std::stoi(screen.out.substr(screen.out.find(' ') + 1));
  EXPECT_EQ(size(), std::to_string(width - 2) + "x" + std::to_string(height - 2));
  close();
  open({"--theme", "nord"});
  EXPECT_EQ(pixel(5, 5), 0x2E3440u);  // the theme's background
  // The text view is a card of the theme's panel colour, shaded from top to bottom. Its rows
  // never reach into its padding (6 px at least), whatever the font: the bottom band shows the
  // card itself.
  const int view_middle = (20 + 740) / 2, view_bottom = 512;
  uint32_t view = pixel(view_middle, view_bottom - 4);
  const int panel[] = {0x3B, 0x42, 0x52};
  for (int channel = 0; channel < 3; ++channel)
    EXPECT_NEAR(static_cast<int>((view >> (16 - 8 * channel)) & 0xFF), panel[channel], 10)
        << std::hex << view;
  close();
}

// The echo is best effort: a reader that went away must not take the window with it.
TEST_F(WindowTest, EchoIntoAClosedPipeKeepsTheWindow) {
  app = std::make_unique<RunningProgram>(
      std::vector<std::string>{"bash", "-c", "\"$0\" | true; exit ${PIPESTATUS[0]}", TWINSIFT_BIN},
      on_server());
  xid = find_window();
  ASSERT_FALSE(xid.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  click(670, 141);  // Show mock echoes again into the closed pipe
  EXPECT_EQ(close().status, 0);
}

TEST(WindowDisplay, EmptyDisplayCannotOpen) {
  ProgramOptions options;
  options.env["DISPLAY"] = "";
  options.env["ORVANE_WINDOW_SYSTEM"] = std::nullopt;
  ProgramRun run = run_twinsift({}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "twinsift: cannot open display\n");
  EXPECT_EQ(run.out, "");
}

// A server that takes the connection and never answers, or a frozen Xvfb: the program gives up
// at the deadline (ORVANE_X11_TIMEOUT, 5 s unless set) and says what the manual page promises.
TEST(WindowDisplay, ServersThatNeverAnswerCannotOpen) {
  SilentXServer silent;
  ASSERT_FALSE(silent.display().empty());
  Xvfb frozen("800x600x24", unclaimed_display());
  ASSERT_FALSE(frozen.display().empty()) << frozen.error();
  frozen.freeze();
  struct Case {
    std::string display;
    std::optional<std::string> deadline;
  };
  for (const Case& c : {Case{silent.display(), std::nullopt}, Case{frozen.display(), "1"}}) {
    SCOPED_TRACE(c.display);
    ProgramOptions options = on_display(c.display);
    options.env["ORVANE_X11_TIMEOUT"] = c.deadline;
    RunningProgram app(twinsift_argv({}), options);
    ASSERT_TRUE(app.started());
    ProgramRun run = app.finish(20000);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "twinsift: cannot open display\n");
    EXPECT_EQ(run.out, "");
  }
  frozen.thaw();
}

// The server goes away under the open window: the run ends, saying so, with status 1.
TEST_F(WindowTest, LosingTheDisplayEndsTheRunWithStatusOne) {
  open();
  server.stop();
  ProgramRun run = app->finish(20000);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "twinsift: lost the display: the connection to the X server was closed\n");
}

// The layer makes no window wider than 32767 pixels, so a full-screen one on a wider root fails:
// the process says so and ends instead of waiting for events of a window that does not exist.
TEST(WindowDisplay, WindowThatCannotBeCreatedEndsWithOne) {
  Xvfb wide("33000x64x24");
  ASSERT_FALSE(wide.display().empty()) << wide.error();
  RunningProgram app(twinsift_argv({"--fullscreen"}), on_display(wide.display()));
  ASSERT_TRUE(app.started());
  ProgramRun run = app.finish(10000);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "twinsift: cannot create window\n");
  EXPECT_EQ(run.out, "");
}

// The window's scans use the digest cache the environment names, as the console's do; the
// example it starts with does not.
TEST_F(WindowTest, ScansUseTheDigestCache) {
  write_tree(dir, "tree");
  wait_until_settled(dir / "tree");
  const std::string cache = dir / "digests";
  std::string expected = run_twinsift({dir / "tree", "--min-size", "1", "--keep", "newest"}).out;
  open({}, {{"TWINSIFT_CACHE", cache}});
  click(300, 28);
  type(dir / "tree");
  key("Return");
  ASSERT_TRUE(app->wait_for_output(mock_echo() + expected, kActionMs)) << app->out();
  ProgramRun run = close();
  EXPECT_EQ(run.err, "");  // the cache's first use
  // The header, one device and the four files of the two groups, 64 bytes each.
  EXPECT_EQ(read_file(cache).size(), 64u + 8u + 4u * 64u);
}

}  // namespace
