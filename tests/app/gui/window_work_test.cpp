// The window while an action runs, end to end: a scan made long by a gated directory, whose
// reads wait until the test opens the gate. The window repaints, stops on Escape, closes at once,
// lets a stop signal end a deletion only after the removal under way (with or without the
// sampling thread) and draws only whole frames.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/gui/window_driver.h"
#include "tests/kit/cover_window.h"
#include "tests/kit/gated_dir.h"
#include "tests/kit/run_outputs.h"
#include "tests/kit/running_program.h"

namespace {

constexpr int kScanX = 80, kButtonsY = 141, kDeleteX = 360, kSelftestX = 520;

class WindowWork : public WindowTest {
 protected:
  // Opens the window on the gated view of `tree` and starts a scan of it, which then waits at the
  // gate. False (the test skipped) without FUSE.
  bool start_held_scan(const std::string& tree, const std::vector<std::string>& args = {}) {
    gated = std::make_unique<GatedDir>(tree);
    if (!gated->unavailable().empty()) return false;
    open(args);
    replace_entry(300, 28, gated->path());
    click(kScanX, kButtonsY);
    EXPECT_TRUE(gated->wait_for_held_read(kActionMs)) << app->err();
    return true;
  }

  // Opens the window on the gated view of a survivor and six copies of it, shows the plan and
  // presses "Delete copies" again, whose first removal then waits at a read.
  bool start_held_deletion(const std::vector<std::string>& args = {}) {
    set_mtime(dir.write("tree/keep", "one content"), 500);
    for (int i = 0; i < 6; ++i)
      set_mtime(dir.write("tree/copy" + std::to_string(i), "one content"), 100);
    gated = std::make_unique<GatedDir>(dir / "tree");
    if (!gated->unavailable().empty()) return false;
    open(args);
    replace_entry(300, 28, gated->path());
    gated->open_gate();
    click(kDeleteX, kButtonsY);  // the plan, kept for the second press
    EXPECT_TRUE(app->wait_for_output("DROP", kActionMs)) << app->out();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(gated->close_gate());
    // Elsewhere on the button: xdotool's wait for the pointer to arrive would not end.
    click(kDeleteX + 20, kButtonsY);  // the removals, whose checks read the files
    EXPECT_TRUE(gated->wait_for_held_read(kActionMs)) << app->err();
    return true;
  }

  // How many copies are gone, each checked to have its "deleted" line in the echo; the survivor
  // stays.
  int removed_as_said(const ProgramRun& run) const {
    int removed = 0;
    for (int i = 0; i < 6; ++i) {
      const std::string name = "copy" + std::to_string(i);
      const bool gone = !exists(dir / ("tree/" + name));
      const bool said =
          run.out.find("deleted " + gated->path() + "/" + name + "\n") != std::string::npos;
      EXPECT_EQ(gone, said) << name;
      removed += gone;
    }
    EXPECT_TRUE(exists(dir / "tree/keep"));
    return removed;
  }

  // The log at `path` ends with its one "shutdown" line.
  static void expect_one_shutdown_line_last(const std::string& path) {
    const std::vector<std::string> events = log_events(path);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "shutdown");
    EXPECT_EQ(std::count(events.begin(), events.end(), "shutdown"), 1);
  }

  // The window's pixels down to the status line: the summary line below counts the seconds.
  RgbImage above_summary() const { return server_image(xid, 0, 0, 760, 512); }

  std::unique_ptr<GatedDir> gated;
};

// Another window moved over the running scan and away: what it covered is drawn again at once,
// not when the scan ends. Escape then stops the scan, which shows and echoes nothing.
TEST_F(WindowWork, RepaintsWhileAScanRunsAndEscapeStopsIt) {
  write_tree(dir, "tree");
  if (!start_held_scan(dir / "tree")) GTEST_SKIP() << gated->unavailable();
  // The status line shows the walk's count while the reads wait; the picture settles on it.
  RgbImage before = above_summary();
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    RgbImage now = above_summary();
    if (now.rgb == before.rgb) break;
    before = now;
  }
  {
    CoverWindow cover(server.display(), 0, 0, 1000, 800);
    ASSERT_TRUE(cover.ok());
    EXPECT_NE(above_summary().rgb, before.rgb) << "the cover is on the window";
  }
  bool repainted = false;
  for (int i = 0; i < 100 && !repainted; ++i) {
    repainted = above_summary().rgb == before.rgb;
    if (!repainted) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(repainted) << "the window was not drawn again while the scan ran";

  key("Escape");
  gated->open_gate();
  // The next echo comes right after the example's. A click before the stopped scan has ended
  // only says that it runs, so it is made again.
  bool echoed = false;
  for (int i = 0; i < 5 && !echoed; ++i) {
    click(kSelftestX, kButtonsY);
    echoed = app->wait_for_output(mock_echo() + selftest_echo(), 3000);
  }
  ASSERT_TRUE(echoed) << app->out();
  ProgramRun run = close();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, mock_echo() + selftest_echo());
  for (const char* name : {"tree/a_keep", "tree/a_copy", "tree/sub/b_keep", "tree/sub/b_copy"})
    EXPECT_TRUE(exists(dir / name)) << name;
}

// The close request of a window manager ends the run at once, whatever the held read does, and
// the log gets its one shutdown line.
TEST_F(WindowWork, CloseDuringAScanEndsWithZeroAndOneShutdownLine) {
  write_tree(dir, "tree");
  const std::string log = dir / "run.csv";
  if (!start_held_scan(dir / "tree", {"--logging", log})) GTEST_SKIP() << gated->unavailable();
  ProgramRun run = close();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, mock_echo());
  expect_one_shutdown_line_last(log);
}

// Escape during the second press of "Delete copies" lets the removal under way end and removes
// nothing more; the echo names exactly the files that are gone.
TEST_F(WindowWork, ADeletionStoppedMidwayHasSaidWhatItRemoved) {
  if (!start_held_deletion()) GTEST_SKIP() << gated->unavailable();
  key("Escape");
  gated->open_gate();
  ASSERT_TRUE(app->wait_for_output("deleted ", kActionMs)) << app->out() << app->err();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ProgramRun run = close();
  EXPECT_EQ(run.status, 0);
  const int removed = removed_as_said(run);
  EXPECT_GE(removed, 1);
  EXPECT_LT(removed, 6) << "the deletion did not stop";
}

// Stop signals (a second one too) while a removal waits at its read: the process ends only after
// that removal, with its line, and as a close ends it: status 0 and one shutdown line in the log.
TEST_F(WindowWork, AStopSignalDuringADeletionEndsAfterTheRemovalUnderWay) {
  const std::string log = dir / "run.csv";
  if (!start_held_deletion({"--logging", log})) GTEST_SKIP() << gated->unavailable();
  for (int signal : {SIGTERM, SIGINT}) app->signal(signal);
  gated->open_gate();
  ProgramRun run = app->finish(kActionMs);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_GE(removed_as_said(run), 1) << "the removal under way was cut off";
  expect_one_shutdown_line_last(log);
}

// Without --logging no sampling thread takes the signals: the window's own lets the removal under
// way end and echo its line, then the run ends by the signal itself, as it would without a
// deletion.
TEST_F(WindowWork, APlainRunSignalledDuringADeletionEndsByTheSignalAfterTheRemovalUnderWay) {
  if (!start_held_deletion()) GTEST_SKIP() << gated->unavailable();
  app->signal(SIGTERM);
  gated->open_gate();
  ProgramRun run = app->finish(kActionMs);
  EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
  EXPECT_GE(removed_as_said(run), 1) << "the removal under way was cut off";
}

TEST_F(WindowWork, APlainRunSignalledOutsideAnActionEndsByTheSignal) {
  open();
  app->signal(SIGINT);
  ProgramRun run = app->finish(5000);
  EXPECT_EQ(run.status, 128 + SIGINT) << run.err;
  EXPECT_EQ(run.out, mock_echo());
}

// The window's pictures as the server has them, read back on one connection of their own, fast
// enough for hundreds a second: each pixel a 32-bit word.
class Pictures {
 public:
  Pictures(const std::string& display, const std::string& xid)
      : conn_(xcb_connect(display.c_str(), nullptr)),
        window_(static_cast<xcb_window_t>(std::stoul(xid))) {}
  ~Pictures() { xcb_disconnect(conn_); }
  Pictures(const Pictures&) = delete;
  Pictures& operator=(const Pictures&) = delete;

  // Every pixel outside the box (x0, y0)-(x1, y1); empty when the server gave no picture.
  std::vector<uint32_t> outside(int x0, int y0, int x1, int y1) {
    std::vector<uint32_t> kept;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        conn_, xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, 0, 0, 760, 560, ~0u),
        nullptr);
    if (reply && xcb_get_image_data_length(reply) == 760 * 560 * 4) {
      const uint32_t* words = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
      for (int y = 0; y < 560; ++y)
        for (int x = 0; x < 760; ++x)
          if (y < y0 || y >= y1 || x < x0 || x >= x1) kept.push_back(words[y * 760 + x] & 0xFFFFFF);
    }
    std::free(reply);
    return kept;
  }

 private:
  xcb_connection_t* conn_;
  xcb_window_t window_;
};

// Typing fast into the directory entry, at least 200 pictures of the window read from the server:
// outside the entry each is the same complete picture, so none caught a frame half drawn (each
// frame starts from a cleared window and draws the widgets in order, the entry among the first).
TEST_F(WindowWork, TypingFastShowsOnlyWholeFrames) {
  open();
  click(300, 28);
  Pictures pictures(server.display(), xid);
  // The entry and its focus ring, where the typing shows.
  auto outside_entry = [&] { return pictures.outside(139, 6, 746, 50); };
  const std::vector<uint32_t> expected = outside_entry();
  ASSERT_FALSE(expected.empty());
  const RgbImage entry_before = server_image(xid, 139, 6, 607, 44);
  RunningProgram typing({"xdotool", "type", "--delay", "15", "--", std::string(150, 'w')},
                        on_server());
  int shots = 0, partial = 0;
  for (; shots < 250; ++shots)
    if (outside_entry() != expected) ++partial;
  typing.finish(20000);
  EXPECT_EQ(partial, 0) << "of " << shots << " pictures";
  EXPECT_NE(server_image(xid, 139, 6, 607, 44).rgb, entry_before.rgb)
      << "the typing reached the entry";
  close();
}

}  // namespace
