// The sampling thread end to end, through sampling_probe, a window stand-in on the headless
// window system: samples, screenshots, stop signals and the window's close path.
#include "framework/sampling.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/kit/planted.h"
#include "tests/kit/private_mounts.h"
#include "tests/kit/run_outputs.h"
#include "tests/kit/run_program.h"
#include "tests/kit/running_program.h"
#include "tests/kit/temp_dir.h"

namespace {

constexpr uint32_t kBackground = 0x808080;  // the probe's window background and frame colours
constexpr uint32_t kTop = 0x3366CC;
constexpr uint32_t kBottom = 0xE0A020;

ProgramOptions headless() {
  ProgramOptions options;
  options.env["ORVANE_WINDOW_SYSTEM"] = "headless";
  options.env["DISPLAY"] = std::nullopt;
  return options;
}

std::vector<std::string> probe_argv(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {SAMPLING_PROBE};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

ProgramRun probe(const std::vector<std::string>& args, ProgramOptions options = headless()) {
  return run_program(probe_argv(args), options);
}

// For runs that could block: one that does not end in time is killed (status 128 + 9).
ProgramRun probe_within(const std::vector<std::string>& args) {
  RunningProgram program(probe_argv(args), headless());
  return program.finish(20000);
}

// Runs the probe and sends it `signal_number` `after_ms` after it said it is ready. `took_ms`
// receives the time from the signal to the end of the run.
ProgramRun probe_signalled(const std::vector<std::string>& args, int signal_number, int after_ms,
                           long* took_ms = nullptr) {
  RunningProgram program(probe_argv(args), headless());
  EXPECT_TRUE(program.wait_for_output("ready", 10000)) << program.err();
  std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
  auto sent = std::chrono::steady_clock::now();
  program.signal(signal_number);
  ProgramRun run = program.finish(20000);
  if (took_ms)
    *took_ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - sent)
                        .count());
  return run;
}

// Rows of the upper half in kTop and of the lower half in kBottom: a whole frame.
void expect_complete_frame(const RgbImage& image, int width, int height) {
  ASSERT_EQ(image.width, width);
  ASSERT_EQ(image.height, height);
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) wrong += image.at(x, y) != (y < height / 2 ? kTop : kBottom);
  EXPECT_EQ(wrong, 0) << "pixels outside the finished frame";
}

std::vector<std::string> leftovers(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d))
      if (std::string(entry->d_name).find(".tmp-") != std::string::npos)
        names.push_back(entry->d_name);
    closedir(d);
  }
  return names;
}

TEST(LogValues, AreTheRootFileSystemsFreeAndUsedBytes) {
  // Another process may change the figures between two queries: compare with a statvfs taken
  // just before and one just after, until the two agree.
  for (int attempt = 0; attempt < 20; ++attempt) {
    struct statvfs before {
    }, after{};
    ASSERT_EQ(statvfs("/", &before), 0);
    std::vector<std::string> values = ov_log_values();
    ASSERT_EQ(statvfs("/", &after), 0);
    if (before.f_bavail != after.f_bavail || before.f_bfree != after.f_bfree) continue;
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], std::to_string(uint64_t(before.f_bavail) * before.f_frsize));
    EXPECT_EQ(values[1],
              std::to_string((uint64_t(before.f_blocks) - before.f_bfree) * before.f_frsize));
    return;
  }
  FAIL() << "the root file system never held still";
}

TEST(SamplingScreenshot, ShowsTheFinishedWindowAndSaysWhereItIs) {
  struct Case {
    std::vector<std::string> options;
    bool announced;
  };
  const Case cases[] = {{{"--geometry", "400x300"}, true},
                        {{"--geometry=400x300", "--quiet"}, false}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string shot = dir / "new/dirs/shot.png";
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--screenshot", shot});
    ProgramRun run = probe(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.announced ? "screenshot written to " + shot + "\n" : "");
    expect_complete_frame(read_png(shot), 400, 300);
    EXPECT_TRUE(leftovers(dir / "new/dirs").empty());
  }
}

// The window is mapped and drawing before the two seconds pass: the capture waits for the
// first complete frame, and for at most ten seconds when none comes.
TEST(SamplingScreenshot, WaitsForTheFirstCompleteFrame) {
  TempDir dir;
  const std::string shot = dir / "late.png";
  auto start = std::chrono::steady_clock::now();
  ProgramRun run = probe({"--screenshot", shot, "--quiet", "--frame-at=2600"});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2600));
  EXPECT_EQ(run.status, 0) << run.err;
  expect_complete_frame(read_png(shot), 320, 200);
}

TEST(SamplingScreenshot, WithoutAnyFrameTakesWhatIsThereAfterTenSeconds) {
  TempDir dir;
  const std::string shot = dir / "never.png";
  auto start = std::chrono::steady_clock::now();
  ProgramRun run = probe({"--screenshot", shot, "--quiet", "--frame-at=never"});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(run.status, 0) << run.err;
  RgbImage image = read_png(shot);
  ASSERT_EQ(image.width, 320);
  EXPECT_EQ(image.at(0, 0), kBackground);
  EXPECT_EQ(image.at(319, 199), kBackground);
}

// A screenshot that fails while it is written still ends the run with the log closed.
TEST(SamplingScreenshot, AFailedWriteEndsWithStatusOneAndTheLogClosed) {
  TempDir dir;
  const std::string shot = dir.write("shot.png", "old picture");
  const std::string log = dir / "run.csv";
  ProgramOptions options = headless();
  options.file_size_limit = 4096;  // room for the log, not for the picture
  ProgramRun run = probe({"--screenshot", shot, "--logging", log}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "error: cannot write screenshot " + shot + ": File too large\n");
  EXPECT_EQ(read_file(shot), "old picture");
  EXPECT_EQ(log_events(log), sample_events(1));
}

// Whatever another user left at the name, the run refuses it before the window shows (the
// probe says "ready" once it does), neither blocks on a FIFO nor writes through a link, and
// creates nothing: not even the log beside it.
TEST(SamplingStart, PlantedTargetsAreRefusedBeforeTheWindowIsShown) {
  TempDir dir;
  std::vector<PlantedTarget> targets = plant_targets(dir);
  targets.push_back(
      {"under a plain file", dir.write("plain-file", "x") + "/out", "Not a directory"});
  const std::string before = tree_snapshot(dir.path());
  for (const PlantedTarget& target : targets) {
    SCOPED_TRACE(target.label);
    ProgramRun shot = probe_within({"--screenshot", target.path, "--logging", dir / "run.csv"});
    EXPECT_EQ(shot.status, 1);
    EXPECT_EQ(shot.err,
              "error: cannot write screenshot " + target.path + ": " + target.reason + "\n");
    EXPECT_EQ(shot.out, "");
    ProgramRun log = probe_within({"--logging", target.path});
    EXPECT_EQ(log.status, 2);
    EXPECT_EQ(log.err,
              "error: cannot open logging file " + target.path + ": " + target.reason + "\n");
    EXPECT_EQ(log.out, "");
  }
  EXPECT_EQ(tree_snapshot(dir.path()), before);
}

TEST(SamplingLog, SamplesEveryIntervalUntilTheScreenshot) {
  TempDir dir;
  const std::string log = dir / "logs/run.csv";
  const std::vector<std::string> args = {
      "--logging", log, "--interval", "0.5", "--screenshot", dir / "shot.png", "--quiet"};
  ProgramRun first = probe(args);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  // Samples at 0, 0.5, 1.0 and 1.5 s; the screenshot at 2.0 ends the run.
  EXPECT_EQ(log_events(log), sample_events(4));
  ProgramRun second = probe(args);
  EXPECT_EQ(second.status, 0) << second.err;
  std::vector<std::string> both = sample_events(4);
  for (const std::string& event : sample_events(4)) both.push_back(event);
  EXPECT_EQ(log_events(log), both);  // appended under the one header
}

// An endless interval waits (and still stops); a vanishing one samples once a millisecond
// instead of as fast as the thread can write.
TEST(SamplingLog, ExtremeIntervalsStayOnTheClock) {
  struct Case {
    const char* interval;
    size_t fewest, most;
  };
  const Case cases[] = {{"inf", 1, 1}, {"1e300", 1, 1}, {"1e-300", 2, 2000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("--interval ") + c.interval);
    TempDir dir;
    const std::string log = dir / "run.csv";
    ProgramRun run = probe_signalled({"--logging", log, "--interval", c.interval}, SIGTERM, 400);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> got = log_events(log);
    ASSERT_GE(got.size(), c.fewest + 1);
    EXPECT_LE(got.size(), c.most + 1);
    EXPECT_EQ(got, sample_events(got.size() - 1));
  }
}

// A small tmpfs on a test directory, mounted in a namespace of its own in which the probe runs;
// this process reaches it through seen() to fill it up and look at it.
class SmallDisk {
 public:
  SmallDisk()
      : mounts_("mount -t tmpfs -o size=256k,mode=0700 tmpfs \"$DISK\"", "umount \"$DISK\"",
                {{"DISK", dir_.path()}}) {}

  bool ready() const { return mounts_.ready(); }
  const std::string& refusal() const { return mounts_.refusal(); }
  const std::string& path() const { return dir_.path(); }  // as the probe names it
  std::string seen(const std::string& path) const { return mounts_.seen(path); }
  std::vector<std::string> inside(const std::vector<std::string>& argv) const {
    return mounts_.inside(argv);
  }

  // Takes every free byte, down to single ones so even the filler's last page is used up;
  // false when the disk did not end up full.
  bool fill() const {
    int fd = open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::vector<char> block(65536, 'f');
    int last_error = 0;
    for (size_t size = block.size(); size > 0;) {
      if (write(fd, block.data(), size) >= 0) continue;
      last_error = errno;
      if (last_error != ENOSPC && last_error != EINTR) break;
      if (last_error == ENOSPC) size /= 2;
    }
    close(fd);
    return last_error == ENOSPC;
  }
  void empty() const { unlink(filler().c_str()); }

 private:
  std::string filler() const { return seen(path() + "/.filler"); }

  TempDir dir_;
  PrivateMounts mounts_;
};

// The disk fills during the run: one line on standard error however many samples fail, the
// log keeps whole lines only, and once there is room again the samples and the "shutdown" line
// go on; the run still ends with status 1.
TEST(SamplingLog, AFullDiskIsReportedOnceAndTheRunEndsWithStatusOne) {
  SmallDisk disk;
  if (!disk.ready()) GTEST_SKIP() << "no private tmpfs: " << disk.refusal();
  const std::string log = disk.path() + "/run.csv";
  RunningProgram program(disk.inside(probe_argv({"--logging", log, "--interval", "0.001"})),
                         headless());
  ASSERT_TRUE(program.wait_for_output("ready", 10000)) << program.err();
  ASSERT_TRUE(disk.fill());
  const std::string failed =
      "error: cannot write logging file " + log + ": No space left on device\n";
  ASSERT_TRUE(program.wait_for_output(failed, 10000)) << program.err();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // more samples fail meanwhile
  disk.empty();
  program.signal(SIGTERM);
  ProgramRun run = program.finish(10000);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, failed);
  std::vector<std::string> got = log_events(disk.seen(log));
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got, sample_events(got.size() - 1));
}

TEST(SamplingLog, ALogThatCannotStartOnAFullDiskLeavesNothing) {
  SmallDisk disk;
  if (!disk.ready()) GTEST_SKIP() << "no private tmpfs: " << disk.refusal();
  ASSERT_TRUE(disk.fill());
  const std::string before = tree_snapshot(disk.seen(disk.path()));
  const std::string log = disk.path() + "/logs/run.csv";
  ProgramRun run = run_program(disk.inside(probe_argv({"--logging", log})), headless());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "error: cannot write logging file " + log + ": No space left on device\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(tree_snapshot(disk.seen(disk.path())), before);
}

TEST(SamplingLog, ForeignHeaderRefusesBeforeTheWindowIsShown) {
  TempDir dir;
  const std::string foreign = "timestamp,app,event,cpu\n2024-01-01T00:00:00Z,other,sample,3\n";
  const std::string log = dir.write("run.csv", foreign);
  ProgramRun run = probe({"--logging", log, "--screenshot", dir / "shot.png"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "error: logging file " + log +
                         " exists with different header 'timestamp,app,event,cpu', expected '" +
                         kTwinsiftLogHeader + "'; refusing to append/truncate\n");
  EXPECT_EQ(run.out, "");  // never got to show the window
  EXPECT_EQ(read_file(log), foreign);
}

TEST(SamplingStop, SignalsEndTheRunWithOneShutdownLine) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    TempDir dir;
    const std::string log = dir / "run.csv";
    ProgramRun run = probe_signalled({"--logging", log, "--interval", "0.2"}, signal_number, 500);
    EXPECT_EQ(run.status, 0) << "signal " << signal_number << ": " << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> got = log_events(log);
    ASSERT_GE(got.size(), 3u) << "signal " << signal_number;
    EXPECT_EQ(got, sample_events(got.size() - 1)) << "signal " << signal_number;
  }
}

// With no descriptor left for the wake-up pipe, an hour's interval must not hide a stop.
TEST(SamplingStop, WithoutThePipeAStopIsSeenWithinASlice) {
  TempDir dir;
  const std::string log = dir / "run.csv";
  long took_ms = 0;
  ProgramRun run = probe_signalled({"--logging", log, "--interval", "3600", "--without-pipe"},
                                   SIGTERM, 300, &took_ms);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(log_events(log), sample_events(1));
  EXPECT_LT(took_ms, 3000);
}

TEST(SamplingStop, ThreadThatCannotStartEndsWithStatusTwo) {
  TempDir dir;
  chmod(dir.path().c_str(), 0755);  // the probe runs as nobody here and looks at the target
  ProgramOptions options = headless();
  options.env["ASAN_OPTIONS"] = "detect_leaks=0";  // the leak check needs a thread of its own
  ProgramRun run = probe({"--screenshot", dir / "shot.png", "--without-threads"}, options);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "error: cannot start the sampling thread\n");
  EXPECT_EQ(run.out, "");
}

// Closing the window races the thread's own endings: a sample in progress, a screenshot
// falling due (at 2 s), being captured (from 2.3 s) or written. Every run must end cleanly
// with one "shutdown" line, whichever wins. Runs one after another: forking from several
// threads at once is not safe under the sanitizers.
TEST(SamplingClose, ClosingAtAnyMomentEndsCleanlyWithOneShutdownLine) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> moment(1950, 2450);
  std::vector<std::pair<int, bool>> closes = {{300, false}};  // logging only
  for (int i = 0; i < 10; ++i) closes.push_back({moment(random), true});
  for (const auto& [close_after, screenshot] : closes) {
    SCOPED_TRACE("closed after " + std::to_string(close_after) + " ms");
    TempDir dir;
    const std::string log = dir / "run.csv", shot = dir / "shot.png";
    std::vector<std::string> args = {"--logging", log, "--interval", "0.02",
                                     "--close-after=" + std::to_string(close_after)};
    if (screenshot) args.insert(args.end(), {"--screenshot", shot, "--quiet"});
    ProgramRun run = probe(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> got = log_events(log);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got, sample_events(got.size() - 1));
    EXPECT_TRUE(leftovers(dir.path()).empty());
    if (!read_file(shot).empty()) expect_complete_frame(read_png(shot), 320, 200);
  }
}

}  // namespace
