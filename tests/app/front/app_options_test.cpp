// The console front end's argument loop, through the program itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace {

TEST(Options, UnknownOptionsEndTheRunBeforeAnythingIsScanned) {
  TempDir dir;
  dir.write("p1", "pair!");
  dir.write("p2", "pair!");
  // An option that lacks its value is reported as unknown itself, and the form with "=" is not
  // split. --logic is refused once a directory stands before it.
  struct Case {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{dir.path(), "--keep"}, "--keep"},
      {{dir.path(), "--min-size"}, "--min-size"},
      {{"--min-size=5", dir.path()}, "--min-size=5"},
      {{"--keep=newest"}, "--keep=newest"},
      {{"-"}, "-"},
      {{".", "--logic", "run"}, "--logic"},
      {{"--logic", "run", "--bogus", "--selftest"}, "--bogus"},
  };
  for (const Case& c : cases) {
    ProgramRun run = run_twinsift(c.args);
    // The directory holds a pair that would be reported, so empty output shows that the run
    // stopped before reporting.
    EXPECT_EQ(run.out, "") << c.named;
    EXPECT_EQ(run.err, std::string("twinsift: unknown option ") + c.named + "\n");
    EXPECT_EQ(run.status, 2);
  }
  // Arguments are taken from left to right: --selftest runs and ends the program before --bogus is
  // looked at, while in the last case above --bogus comes first and wins.
  ProgramRun selftest_first = run_twinsift({"--logic", "run", "--selftest", "--bogus"});
  EXPECT_EQ(selftest_first.out, "selftest OK: 1 duplicate group, 3 files, unique file excluded\n");
  EXPECT_EQ(selftest_first.status, 0);
}

TEST(Options, SettingsTakeTheirValuesAsGiven) {
  TempDir dir;
  dir.write("tree/p1", "pair!");
  dir.write("tree/p2", "pair!");
  dir.write("tree/e1", "");
  dir.write("tree/e2", "");
  dir.write("other/q1", "other pair");
  dir.write("other/q2", "other pair");
  auto groups_in = [](const std::string& out) {
    // The search starts before the final newline, so it finds the one in front of the last line.
    // The 20 characters after it are as long as "1 duplicate groups, ".
    return out.substr(out.rfind('\n', out.size() - 2) + 1, 20);
  };
  // The tree has a pair of 5 bytes and an empty pair. A limit of 0 therefore shows two groups, 1
  // to 5 shows one, and 10 shows none.
  struct Case {
    std::vector<std::string> args;
    std::string summary_start;  // the summary's first 20 characters
  } cases[] = {
      {{"tree"}, "1 duplicate groups, "},
      {{"tree", "--min-size", "abc"}, "2 duplicate groups, "},  // no digits: 0
      {{"tree", "--min-size", "-3"}, "2 duplicate groups, "},
      {{"tree", "--min-size", "10k"}, "0 duplicate groups, "},  // 10
      {{"tree", "--min-size", "5k"}, "1 duplicate groups, "},   // 5: neither 0 nor 5000
      {{"other", "tree", "--yes"}, "1 duplicate groups, "},     // the last directory wins
      {{"--plan", "--plan", "tree"}, "1 duplicate groups, "},
  };
  for (const Case& c : cases) {
    ProgramOptions options;
    options.cwd = dir.path();
    ProgramRun run = run_twinsift(c.args, options);
    EXPECT_EQ(groups_in(run.out), c.summary_start) << run.out;
    EXPECT_EQ(run.status, 0);
  }
  ProgramOptions in_tree;
  in_tree.cwd = dir / "tree";
  ProgramRun bare = run_twinsift({}, in_tree);
  // Without a directory the current one is scanned, so paths start with "./". The times are not
  // set, so either p1 or p2 may be kept.
  EXPECT_NE(bare.out.find("   KEEP (newest): ./p"), std::string::npos) << bare.out;
  // --keep takes the next word whatever it looks like, so --json becomes the policy name and the
  // report stays text.
  ProgramRun keep_json = run_twinsift({"--keep", "--json"}, in_tree);
  EXPECT_NE(keep_json.out.find("   KEEP (--json): ./p"), std::string::npos) << keep_json.out;
  EXPECT_EQ(read_file(dir / "tree/p1"), "pair!");  // --yes alone deletes nothing
}

}  // namespace
