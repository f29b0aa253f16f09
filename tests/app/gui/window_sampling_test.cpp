// The window's sampling thread end to end: the real binary on a private Xvfb (and on the
// headless window system), with --screenshot, --logging, stop signals and closing the window.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/kit/planted.h"
#include "tests/kit/run_outputs.h"
#include "tests/kit/run_program.h"
#include "tests/kit/running_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/window_server.h"

namespace {

constexpr int kWidth = 760, kHeight = 560;  // the window's default size
constexpr uint32_t kNordBackground = 0x2E3440;

class WindowSampling : public WindowServer {
 protected:
  ProgramRun twinsift(const std::vector<std::string>& args) const {
    return run_program(twinsift_argv(args), on_server());
  }

  std::unique_ptr<RunningProgram> start(const std::vector<std::string>& args) const {
    auto program = std::make_unique<RunningProgram>(twinsift_argv(args), on_server());
    EXPECT_TRUE(program->started());
    return program;
  }

  std::string window_id() const { return find_window(); }
  RgbImage server_image(const std::string& xid, int width, int height) const {
    return WindowServer::server_image(xid, 0, 0, width, height);
  }

  TempDir dir;
};

TEST_F(WindowSampling, ScreenshotIsTheFinishedWindowInNewDirectories) {
  const std::string shot = dir / "new/dirs/shot.png";
  ProgramRun run = twinsift({"--theme", "nord", "--screenshot", shot});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "screenshot written to " + shot + "\n");
  RgbImage png = read_png(shot);
  ASSERT_EQ(png.width, kWidth);
  ASSERT_EQ(png.height, kHeight);
  EXPECT_EQ(png.at(5, 5), kNordBackground);
  EXPECT_NE(png.at(40, 130), kNordBackground) << "the Scan button's body";

  // The same window, left open until it has drawn, shows exactly these pixels.
  std::unique_ptr<RunningProgram> live = start({"--theme", "nord"});
  const std::string xid = window_id();
  ASSERT_FALSE(xid.empty()) << live->err();
  ASSERT_TRUE(live->wait_for_output("nothing deleted", 10000)) << live->err();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  RgbImage seen = server_image(xid, kWidth, kHeight);
  request_close(xid);
  EXPECT_EQ(live->finish(10000).status, 0);
  ASSERT_EQ(seen.width, kWidth);
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) differing += png.at(x, y) != seen.at(x, y);
  EXPECT_EQ(differing, 0);

  // Without a server the headless window system draws the same window.
  const std::string headless_shot = dir / "headless.png";
  ProgramOptions headless = on_server();
  headless.env["ORVANE_WINDOW_SYSTEM"] = "headless";
  ProgramRun quiet = run_program(
      twinsift_argv({"--theme", "nord", "--quiet", "--screenshot", headless_shot}), headless);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(read_file(headless_shot), read_file(shot));
}

TEST_F(WindowSampling, ScreenshotHasTheWindowsSize) {
  struct Case {
    std::vector<std::string> options;
    int width, height;
  };
  // The server is 800 x 600; a full-screen window leaves room for its border.
  const Case cases[] = {{{"--geometry", "780x480"}, 780, 480}, {{"--fullscreen"}, 798, 598}};
  for (const Case& c : cases) {
    const std::string shot = dir / (std::to_string(c.width) + ".png");
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--quiet", "--screenshot", shot});
    EXPECT_EQ(twinsift(args).status, 0);
    RgbImage png = read_png(shot);
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
  }
}

// What another user planted at the name is refused before the window shows (its example
// report would reach standard output): no write through a link, no wait on a FIFO.
TEST_F(WindowSampling, PlantedTargetsAreRefusedBeforeTheWindow) {
  std::vector<PlantedTarget> targets = plant_targets(dir);
  targets.push_back(
      {"under a plain file", dir.write("plain-file", "x") + "/out", "Not a directory"});
  const std::string before = tree_snapshot(dir.path());
  for (const PlantedTarget& target : targets) {
    SCOPED_TRACE(target.label);
    ProgramRun shot = start({"--screenshot", target.path})->finish(20000);
    EXPECT_EQ(shot.status, 1);
    EXPECT_EQ(shot.err,
              "error: cannot write screenshot " + target.path + ": " + target.reason + "\n");
    EXPECT_EQ(shot.out, "");
    ProgramRun log = start({"--logging", target.path})->finish(20000);
    EXPECT_EQ(log.status, 2);
    EXPECT_EQ(log.err,
              "error: cannot open logging file " + target.path + ": " + target.reason + "\n");
    EXPECT_EQ(log.out, "");
  }
  EXPECT_EQ(tree_snapshot(dir.path()), before);
}

TEST_F(WindowSampling, LogSamplesUntilTheScreenshotAndAppendsUnderOneHeader) {
  const std::string log = dir / "logs/run.csv";
  const std::vector<std::string> args = {"--logging",     log, "--interval", "0.5", "--screenshot",
                                         dir / "shot.png"};
  ProgramRun first = twinsift(args);
  EXPECT_EQ(first.status, 0) << first.err;
  // Samples at 0, 0.5, 1.0 and 1.5 s, then the screenshot at 2.0 s and the end.
  EXPECT_EQ(log_events(log), sample_events(4));
  ProgramRun second = twinsift(args);
  EXPECT_EQ(second.status, 0) << second.err;
  std::vector<std::string> both = sample_events(4);
  for (const std::string& event : sample_events(4)) both.push_back(event);
  EXPECT_EQ(log_events(log), both);
}

TEST_F(WindowSampling, ForeignLogHeaderStopsBeforeTheWindow) {
  const std::string foreign = "timestamp,app,event,cpu\n";
  const std::string log = dir.write("run.csv", foreign);
  ProgramRun run = twinsift({"--logging", log});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "error: logging file " + log +
                         " exists with different header 'timestamp,app,event,cpu', expected '" +
                         kTwinsiftLogHeader + "'; refusing to append/truncate\n");
  EXPECT_EQ(run.out, "");  // the window never showed its example
  EXPECT_EQ(read_file(log), foreign);
}

TEST_F(WindowSampling, SignalsAndClosingEndWithOneShutdownLine) {
  const int kClose = 0;
  for (int ending : {SIGINT, SIGTERM, SIGHUP, kClose}) {
    SCOPED_TRACE(ending == kClose ? std::string("closed") : "signal " + std::to_string(ending));
    const std::string log = dir / ("run" + std::to_string(ending) + ".csv");
    std::unique_ptr<RunningProgram> app = start({"--logging", log, "--interval", "0.2"});
    const std::string xid = window_id();
    ASSERT_FALSE(xid.empty()) << app->err();
    ASSERT_TRUE(app->wait_for_output("nothing deleted", 10000)) << app->err();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (ending == kClose)
      request_close(xid);
    else
      app->signal(ending);
    ProgramRun run = app->finish(10000);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> got = log_events(log);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got, sample_events(got.size() - 1));
  }
}

// Closing races the thread's own endings: samples every 20 ms and a screenshot falling due at
// 2 s, captured from 2.3 s. Whichever wins, the run ends cleanly with one "shutdown" line.
TEST_F(WindowSampling, ClosingAtAnyMomentEndsCleanly) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> moment(1900, 2500);
  for (int i = 0; i < 8; ++i) {
    const int close_after = moment(random);
    SCOPED_TRACE("closed after " + std::to_string(close_after) + " ms");
    const std::string log = dir / ("race" + std::to_string(i) + ".csv");
    auto started = std::chrono::steady_clock::now();
    std::unique_ptr<RunningProgram> app = start(
        {"--logging", log, "--interval", "0.02", "--quiet", "--screenshot", dir / "race.png"});
    const std::string xid = window_id();
    ASSERT_FALSE(xid.empty()) << app->err();
    std::this_thread::sleep_until(started + std::chrono::milliseconds(close_after));
    request_close(xid);
    ProgramRun run = app->finish(10000);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> got = log_events(log);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got, sample_events(got.size() - 1));
  }
}

}  // namespace
