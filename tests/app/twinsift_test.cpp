/*
 * Starts twinsift with various command lines and checks exit status, standard output and standard
 * error together. Requests for information answer on standard output with 0, while usage errors
 * leave it empty, explain themselves on standard error and exit with 2. The expected help and
 * theme texts come from the framework's own functions, so these tests follow changes there and fix
 * only what the program passes in.
 */
#include <gtest/gtest.h>

#include "framework/options.h"
#include "tests/kit/run_program.h"

namespace {

// The framework's own block is pinned by its tests; what twinsift adds is pinned here.
const std::string kUsage = ov_options_usage(
    "twinsift",
    "app options: --zolvo --delete --json --keep --logic --min-size --plan --selftest --yes "
    "(common options come first; --logic ... is verbatim)",
    {"root_fs_free_bytes", "root_fs_used_bytes"});

TEST(Entry, CommonParserAnswersForTheProgram) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--version"}, "twinsift 1.0.0\n"},
      {{"--help"}, kUsage},
      {{"--theme"}, ov_theme_list()},
      {{"--theme", "--plan"}, ov_theme_list()},
  };
  for (const Case& c : cases) {
    ProgramRun run = run_twinsift(c.args);
    EXPECT_EQ(run.status, 0) << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.err, "");
  }
}

// What follows the error line depends on the mistake: a bad value or unknown option brings the
// usage text, an unknown theme brings the list of themes.
TEST(Entry, UsageErrorsExitWithTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--geometry", "1x1"},
       "error: invalid --geometry '1x1' (want WxH, 200x150..7680x4320)\n" + kUsage},
      {{"--frobnicate"}, "error: unknown option --frobnicate\n" + kUsage},
      {{"--theme", "nope"}, "error: unknown theme 'nope'\n" + ov_theme_list()},
  };
  for (const Case& c : cases) {
    ProgramRun run = run_twinsift(c.args);
    EXPECT_EQ(run.status, 2) << c.args[0];
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err) << c.args[0];
  }
  ProgramOptions env;
  env.env["ORVANE_THEME"] = "nope";
  ProgramRun run = run_twinsift({"--version"}, env);  // answered before the environment is read
  EXPECT_EQ(run.status, 0);
  // Unlike --version, --quiet does not end the run by itself, so the bad theme in the environment
  // is reached and refused.
  EXPECT_EQ(run_twinsift({"--quiet"}, env).status, 2);
}

// A missing word gets the same message as an unknown one, and a common option ahead of --logic
// changes nothing.
TEST(Entry, LogicNeedsAKnownCommandWord) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--logic"}, std::vector<std::string>{"--logic", "frob", "x"},
        std::vector<std::string>{"--quiet", "--logic", "Mock"}}) {
    ProgramRun run = run_twinsift(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "twinsift: unknown logic command\n") << args.back();
  }
}

TEST(Entry, NoArgumentsWithADisplayTriesToOpenIt) {
  ProgramOptions options;
  options.env["DISPLAY"] = ":9987";  // no server answers there
  options.env["ORVANE_WINDOW_SYSTEM"] = std::nullopt;
  ProgramRun run = run_twinsift({}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "twinsift: cannot open display\n");
}

}  // namespace
