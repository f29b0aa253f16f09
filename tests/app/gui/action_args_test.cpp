#include "app/gui/action_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/front/window_checks.h"
#include "tests/kit/temp_dir.h"

namespace {

using Args = std::vector<std::string>;

TEST(ActionArgs, BuildsTheEngineArgumentsInOrder) {
  struct Case {
    GuiAction action;
    ActionEntries entries;
    Args args;
  };
  const Case cases[] = {
      {GuiAction::scan, {"/", "", "", false}, {"/"}},
      {GuiAction::plan,
       {"/", "10", "oldest", true},
       {"/", "--min-size", "10", "--keep", "oldest", "--plan", "--json"}},
      // A deletion's first step shows its plan; the second deletes that plan, not a new run.
      {GuiAction::remove, {"/", "", "newest", false}, {"/", "--keep", "newest", "--plan"}},
      // Non-digit sizes are the engine's to convert.
      {GuiAction::scan, {"/", "1e9", "", false}, {"/", "--min-size", "1e9"}},
      {GuiAction::scan, {"/", "1000000000", "", false}, {"/", "--min-size", "1000000000"}},
      {GuiAction::scan, {"/", "0001000000000", "", false}, {"/", "--min-size", "0001000000000"}},
  };
  for (const Case& c : cases) {
    ActionArgs out;
    ASSERT_TRUE(build_action_args(c.action, c.entries, out)) << c.entries.dir;
    EXPECT_EQ(out.args, c.args);
    EXPECT_EQ(out.directory, "/");
    EXPECT_EQ(out.error_line, "");
  }
}

TEST(ActionArgs, RefusesInTheCheckOrder) {
  const std::string capped =
      "twinsift: GUI entries are capped (dir 500, min-size 20, keep 20 chars)";
  const std::string too_large = "twinsift: GUI min-size is capped at 1000000000";
  TempDir dir;
  const std::string file = dir.write("file", "x");
  const std::string missing = dir / "missing";
  struct Case {
    GuiAction action;
    ActionEntries entries;
    std::string error_line;
    std::string status;
  };
  const Case cases[] = {
      {GuiAction::scan,
       {"", "x", "", false},
       "twinsift: type a directory (nothing scanned or deleted)",
       "scan: no directory typed"},
      // The dash check comes before the length check.
      {GuiAction::plan,
       {"-" + std::string(600, 'x'), "", "", false},
       "twinsift: GUI directory must not start with '-'",
       "plan: dash directory"},
      {GuiAction::remove, {std::string(501, 'd'), "", "", false}, capped, "delete: entry too long"},
      {GuiAction::scan, {"/", "", std::string(21, 'k'), false}, capped, "scan: entry too long"},
      {GuiAction::scan, {"/", std::string(21, '1'), "", false}, capped, "scan: entry too long"},
      {GuiAction::scan, {"/", "1000000001", "", false}, too_large, "scan: min-size too large"},
      // Twenty digits do not fit in 64 bits; neither a wrap nor a throw may let them pass.
      {GuiAction::scan,
       {"/", "18446744073709551617", "", false},
       too_large,
       "scan: min-size too large"},
      {GuiAction::scan,
       {"/", "99999999999999999999", "", false},
       too_large,
       "scan: min-size too large"},
      // The size cap comes before the directory, the directory before the keep word.
      {GuiAction::scan, {missing, "1000000001", "", false}, too_large, "scan: min-size too large"},
      {GuiAction::scan,
       {missing, "1", "oldset", false},
       "twinsift: no such directory: " + missing,
       "scan: no such directory"},
      {GuiAction::remove,
       {file, "", "", false},
       "twinsift: no such directory: " + file,
       "delete: no such directory"},
      {GuiAction::plan,
       {dir.path(), "", "oldset", false},
       kUnknownKeepLine,
       "plan: unknown keep word"},
      {GuiAction::remove,
       {dir.path(), "", "Newest", false},
       kUnknownKeepLine,
       "delete: unknown keep word"},
  };
  for (const Case& c : cases) {
    ActionArgs out;
    EXPECT_FALSE(build_action_args(c.action, c.entries, out)) << c.status;
    EXPECT_EQ(out.error_line, c.error_line);
    EXPECT_EQ(out.status, c.status);
    EXPECT_TRUE(out.args.empty());
  }
}

TEST(ActionArgs, BoundaryLengthsPassTheCaps) {
  std::string root = "/";  // "/./././...", 500 characters naming the root directory
  for (int i = 0; i < 249; ++i) root += "./";
  root += ".";
  ASSERT_EQ(root.size(), 500u);
  ActionArgs out;
  EXPECT_TRUE(
      build_action_args(GuiAction::scan, {root, "00000000000000000001", "smallest", false}, out));
  EXPECT_EQ(out.directory, "/");
  // A keep word of 20 characters passes the cap and is then judged as a word.
  EXPECT_FALSE(build_action_args(GuiAction::scan, {root, "1", std::string(20, 'k'), false}, out));
  EXPECT_EQ(out.error_line, kUnknownKeepLine);
}

}  // namespace
