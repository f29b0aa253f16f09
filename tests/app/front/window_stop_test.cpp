// The window's runs stopped on request from another thread: a scan ends without reading the rest
// and shows nothing; a deletion ends between two removals, having said each one it made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/base/run_stop.h"
#include "app/base/scan_counters.h"
#include "app/engine/deletion.h"
#include "app/front/window_runs.h"
#include "tests/kit/gated_dir.h"
#include "tests/kit/temp_dir.h"

namespace {

// Every test starts and ends without a stop request: the request is process-wide.
class WindowStop : public ::testing::Test {
 protected:
  void SetUp() override { clear_stop(); }
  void TearDown() override {
    g_before_unlink = nullptr;
    clear_stop();
  }
};

size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(WindowStop, AStopBeforeTheWalkFindsNothing) {
  TempDir dir;
  dir.write("a", "twins");
  dir.write("b", "twins");
  request_stop();
  ShownPlan plan;
  WindowResult run = window_run({dir.path(), "--plan"}, plan);
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(scan_progress().files_found, 0u);
  EXPECT_TRUE(plan.empty());
}

// Large same-size files are read in chunks by several threads: the stop, made while the first
// read waits at the gate, must end every read before it has gone through the files.
TEST_F(WindowStop, AStopDuringTheReadsEndsThemAndShowsNothing) {
  TempDir source;
  constexpr int kFiles = 24;
  constexpr size_t kBytes = 1 << 20;
  const std::string bytes(kBytes, 'x');
  for (int i = 0; i < kFiles; ++i) source.write("f" + std::to_string(i), bytes);
  GatedDir gated(source.path());
  if (!gated.unavailable().empty()) GTEST_SKIP() << gated.unavailable();

  ShownPlan plan;
  WindowResult run;
  std::thread worker([&] { run = window_run({gated.path(), "--plan"}, plan); });
  ASSERT_TRUE(gated.wait_for_held_read(10000));
  request_stop();
  gated.open_gate();
  worker.join();

  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(run.console.text, "");
  EXPECT_TRUE(run.console.errors.empty()) << run.console.errors.front();
  EXPECT_EQ(run.shown, "");
  EXPECT_TRUE(plan.empty());
  const ScanProgress progress = scan_progress();
  EXPECT_EQ(progress.files_found, static_cast<uint64_t>(kFiles));
  EXPECT_LT(progress.bytes_read, progress.bytes_expected / 2) << "the reads went on";
}

// Asked to stop while the second copy is being removed, the deletion finishes that removal, says
// so, and leaves the other copies; the report ends there.
TEST_F(WindowStop, ADeletionStopsBetweenTwoRemovals) {
  TempDir dir;
  set_mtime(dir.write("keep", "five alike"), 5000);
  for (int i = 1; i <= 4; ++i) set_mtime(dir.write("copy" + std::to_string(i), "five alike"), i);
  ShownPlan plan;
  window_run({dir.path(), "--plan"}, plan);
  ASSERT_EQ(plan.copies(), 4u);

  static int unlinks;
  unlinks = 0;
  g_before_unlink = [](const char*) {
    if (++unlinks == 2) request_stop();
  };
  WindowResult removed = delete_shown_plan(std::move(plan));

  EXPECT_TRUE(removed.stopped);
  EXPECT_EQ(count_of(removed.console.text, "\ndeleted "), 2u) << removed.console.text;
  EXPECT_EQ(scan_progress().files_removed, 2u);
  int left = 0;
  for (int i = 1; i <= 4; ++i) {
    const std::string copy = dir / ("copy" + std::to_string(i));
    const bool said = removed.console.text.find("deleted " + copy + "\n") != std::string::npos;
    EXPECT_NE(std::filesystem::exists(copy), said) << copy;
    left += std::filesystem::exists(copy);
  }
  EXPECT_EQ(left, 2);
  EXPECT_TRUE(std::filesystem::exists(dir / "keep"));
  EXPECT_EQ(removed.console.text.find("wasted"), std::string::npos) << "no summary of a whole run";
}

// A thread that holds the stop off does not see it; every other thread does.
TEST_F(WindowStop, AStopHeldOffIsSeenOnlyByOtherThreads) {
  request_stop();
  EXPECT_TRUE(stop_requested());
  {
    StopHeldOff held;
    EXPECT_FALSE(stop_requested());
    bool elsewhere = false;
    std::thread other([&] { elsewhere = stop_requested(); });
    other.join();
    EXPECT_TRUE(elsewhere);
  }
  EXPECT_TRUE(stop_requested());
}

}  // namespace
