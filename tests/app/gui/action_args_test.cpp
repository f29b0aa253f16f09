#include "app/gui/action_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

TEST(ActionArgs, BuildsTheEngineArgumentsInOrder) {
  struct Case {
    GuiAction action;
    ActionEntries entries;
    Args args;
  };
  const Case cases[] = {
      {GuiAction::scan, {"/t", "", "", false}, {"/t"}},
      {GuiAction::plan,
       {"/t", "10", "oldest", true},
       {"/t", "--min-size", "10", "--keep", "oldest", "--plan", "--json"}},
      {GuiAction::remove,
       {"/t", "", "newest", false},
       {"/t", "--keep", "newest", "--delete", "--yes"}},
      // Non-digit sizes are the engine's to convert.
      {GuiAction::scan, {"/t", "1e9", "", false}, {"/t", "--min-size", "1e9"}},
      {GuiAction::scan, {"/t", "1000000000", "", false}, {"/t", "--min-size", "1000000000"}},
      {GuiAction::scan, {"/t", "0001000000000", "", false}, {"/t", "--min-size", "0001000000000"}},
  };
  for (const Case& c : cases) {
    ActionArgs out;
    ASSERT_TRUE(build_action_args(c.action, c.entries, out)) << c.entries.dir;
    EXPECT_EQ(out.args, c.args);
    EXPECT_EQ(out.error_line, "");
  }
}

TEST(ActionArgs, RefusesInTheCheckOrder) {
  const std::string capped =
      "twinsift: GUI entries are capped (dir 500, min-size 20, keep 20 chars)";
  const std::string too_large = "twinsift: GUI min-size is capped at 1000000000";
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
      {GuiAction::scan, {"/t", "", std::string(21, 'k'), false}, capped, "scan: entry too long"},
      {GuiAction::scan, {"/t", std::string(21, '1'), "", false}, capped, "scan: entry too long"},
      {GuiAction::scan, {"/t", "1000000001", "", false}, too_large, "scan: min-size too large"},
      // Twenty digits do not fit in 64 bits; neither a wrap nor a throw may let them pass.
      {GuiAction::scan,
       {"/t", "18446744073709551617", "", false},
       too_large,
       "scan: min-size too large"},
      {GuiAction::scan,
       {"/t", "99999999999999999999", "", false},
       too_large,
       "scan: min-size too large"},
  };
  for (const Case& c : cases) {
    ActionArgs out;
    EXPECT_FALSE(build_action_args(c.action, c.entries, out)) << c.status;
    EXPECT_EQ(out.error_line, c.error_line);
    EXPECT_EQ(out.status, c.status);
    EXPECT_TRUE(out.args.empty());
  }
}

TEST(ActionArgs, BoundaryLengthsPass) {
  ActionArgs out;
  EXPECT_TRUE(build_action_args(
      GuiAction::scan, {std::string(500, 'd'), "00000000000000000001", std::string(20, 'k'), false},
      out));
}

}  // namespace
