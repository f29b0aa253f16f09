// The self-test, the example data and the logic commands.
#include "app/front/selftest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "app/front/logic.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace {

const char* const kSelftestOk = "selftest OK: 1 duplicate group, 3 files, unique file excluded\n";

// Lists the full paths in /tmp of directory entries named like a fixture. regex_match has to cover
// the whole name, so a name with seven digits does not count.
std::set<std::string> fixture_dirs() {
  static const std::regex name("twinsift-(test|mock)-[0-9]{6}");
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp"))
    if (std::regex_match(entry.path().filename().string(), name))
      found.insert(entry.path().string());
  return found;
}

// Fixture directories that appeared during `run` and stay; other tests' runs come and go.
std::set<std::string> left_behind(const std::set<std::string>& before) {
  // Polls up to 20 times, 50 ms apart, so a fixture has about one second to disappear. It returns
  // at the first look that finds nothing new, otherwise with what the last look found.
  std::set<std::string> stayed;
  for (int wait = 0; wait < 20; ++wait) {
    // Each look starts afresh; without this a directory that has since been removed would still be
    // reported.
    stayed.clear();
    for (const std::string& dir : fixture_dirs())
      if (!before.count(dir)) stayed.insert(dir);
    if (stayed.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return stayed;
}

TEST(Selftest, PassesThroughEveryRouteAndCleansUp) {
  // The snapshot has to come before the first run, or a directory left by that run would be taken
  // for an old one.
  std::set<std::string> before = fixture_dirs();
  const std::vector<std::string> routes[] = {
      {"--selftest"},
      {"--logic", "selftest", "extra", "words"},
      {"--min-size", "100", "--selftest"},
      {"--logic", "run", "--verbose", "--selftest"}};  // the diagnostics line is not carried
  for (const auto& args : routes) {
    ProgramRun run = run_twinsift(args);
    EXPECT_EQ(run.out, kSelftestOk);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
  EXPECT_EQ(left_behind(before), std::set<std::string>{});
}

// The limit of 10 bytes makes the first fixture write fail in both commands. The self-test then
// reports the cause and a FAIL verdict with zero counts.
TEST(Selftest, AFixtureThatCannotBeWrittenFailsAndLeavesNothing) {
  std::set<std::string> before = fixture_dirs();
  ProgramOptions small_files;
  small_files.file_size_limit = 10;  // every 17-byte fixture write fails
  ProgramRun run = run_twinsift({"--selftest"}, small_files);
  EXPECT_EQ(run.out, "");
  // The six digits differ from run to run, so the text is matched by pattern; the dots and
  // parentheses that belong to the message are escaped.
  EXPECT_TRUE(std::regex_match(
      run.err,
      std::regex("twinsift: selftest: cannot write /tmp/twinsift-test-[0-9]{6}/"
                 "a\\.txt: File too large\nselftest FAIL: groups=0 dupfiles=0 \\(want 1/3\\)\n")))
      << run.err;
  EXPECT_EQ(run.status, 1);

  ProgramRun mock = run_twinsift({"--logic", "mock"}, small_files);
  EXPECT_EQ(mock.out, "");
  EXPECT_TRUE(std::regex_match(
      mock.err, std::regex("twinsift: example: cannot write /tmp/twinsift-mock-[0-9]{6}/"
                           "a\\.txt: File too large\n")))
      << mock.err;
  // The same failed write that gives the self-test status 1 leaves the example command at status
  // 0; only stderr tells of it.
  EXPECT_EQ(mock.status, 0);
  EXPECT_EQ(left_behind(before), std::set<std::string>{});
}

// Runs the self-test between two equal scans in this process, so any scan state it left changed
// would show up as a difference in the second JSON text.
TEST(Selftest, DoesNotDisturbALaterScanInTheSameProcess) {
  TempDir dir;
  dir.write("one", "pair");
  dir.write("two", "pair");
  Result first = logic_run({dir.path(), "--json"});
  Result selftest = run_selftest();
  EXPECT_EQ(selftest.text, kSelftestOk);
  EXPECT_EQ(logic_run({dir.path(), "--json"}).text, first.text);
  // Makes sure the compared text holds a real plan; two empty reports would be equal as well.
  EXPECT_NE(first.text.find("\"drop\":[\"" + dir / "two" + "\"]"), std::string::npos);
}

// The plan names the files under example/ and not under the temporary directory, which keeps the
// output the same on each run. Of the 2 x 17 bytes one copy is kept, so 17 are wasted, which
// rounds to 0.00 MiB.
TEST(LogicCommands, MockShowsTheExamplePlan) {
  std::set<std::string> before = fixture_dirs();
  ProgramRun run = run_twinsift({"--logic", "mock", "ignored"});
  EXPECT_EQ(run.out,
            "== 2 files x 17 bytes  sha256 "
            "a13161d7908282b2fb10ccd10804d2ce4f2d4d7c01250648cdfbb350d2fdabcd\n"
            "   KEEP (newest): example/a.txt\n"
            "   DROP example/b.txt\n"
            "\n1 duplicate groups, 2 duplicate files, 17 bytes wasted (0.00 MiB)\n"
            "example duplicate pair, plan only, nothing deleted\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(left_behind(before), std::set<std::string>{});
}

TEST(LogicCommands, UnknownOrMissingCommandAndBareRun) {
  // Command words are case-sensitive, so "Mock" is refused, and a missing command gets the same
  // answer as an unknown one.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--logic"}, {"--logic", "scan"}, {"--logic", "Mock"}}) {
    ProgramRun run = run_twinsift(args);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "twinsift: unknown logic command\n");
    EXPECT_EQ(run.status, 2);
  }
  TempDir dir;
  dir.write("x1", "same");
  dir.write("x2", "same");
  ProgramOptions in_dir;
  in_dir.cwd = dir.path();
  ProgramRun run = run_twinsift({"--logic", "run"}, in_dir);
  // Without a directory argument the scan covers the working directory and prints paths from "./".
  // The search stops at "x", so it holds whichever of x1 and x2 is listed as the duplicate.
  EXPECT_NE(run.out.find("   dup : ./x"), std::string::npos) << run.out;
  EXPECT_EQ(run.status, 0);
}

}  // namespace
