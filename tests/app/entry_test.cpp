/*
 * Starts the program with arguments that are settled before any directory is scanned, and compares
 * its status and output exactly. Answers such as the version or the help go to standard output
 * with status 0, usage errors go to standard error with status 2, and a display that cannot be
 * opened gives status 1. Most tests walk a table of argument lists, each case being a separate run
 * of the program.
 */
#include <gtest/gtest.h>

#include "framework/options.h"
#include "tests/support/run_program.h"

namespace {

// Expected whole on standard output for --help and after the error line on standard error for two
// of the usage errors, so any change to the program's help text has to be made here too.
const char kUsage[] =
    "usage: twinsift [common options] [app options]\n"
    "app options: --zolvo --delete --json --keep --logic --min-size --plan --selftest --yes "
    "(common options come first; --logic ... is verbatim)\n"
    "common options:\n"
    "  --help                 show this help and exit 0 (no GUI)\n"
    "  --version              print app name + version and exit 0\n"
    "  --theme <name>         color theme (bare --theme lists themes, exit 0)\n"
    "  --theme=<name>         same; ORVANE_THEME env fallback, CLI wins\n"
    "  --geometry WxH         window size, 200x150..7680x4320\n"
    "  --fullscreen           fullscreen window\n"
    "  --screenshot FILE.png  capture own window after settle, then exit\n"
    "  --verbose / --quiet    log verbosity\n"
    "  --render-mode MODE     immediate|dirty|retained (default retained;\n"
    "                         ORVANE_RENDER_MODE env fallback)\n"
    "  --prerender            retained + warm caches on first frame\n"
    "  --logging FILE.csv     CSV log (append; header timestamp,app,event,root_fs_free_bytes,root_fs_used_bytes)\n"
    "  --interval SECONDS     logging sample interval (default 5, must be > 0)\n";

TEST(Entry, CommonParserAnswersForTheProgram) {
  // In the last case --plan follows --theme but is not taken as a theme name: the list is printed
  // as for a bare --theme.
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

TEST(Entry, UsageErrorsExitWithTwo) {
  // A bad geometry or an unknown option is followed by the usage text, an unknown theme by the
  // list of themes instead.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--geometry", "1x1"}, std::string("error: invalid --geometry '1x1' (want WxH, 200x150..7680x4320)\n") + kUsage},
      {{"--frobnicate"}, std::string("error: unknown option --frobnicate\n") + kUsage},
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
  // --quiet does not end the run early, so here the unknown theme from the environment is reached
  // and refused.
  EXPECT_EQ(run_twinsift({"--quiet"}, env).status, 2);
}

TEST(Entry, LogicNeedsAKnownCommandWord) {
  // No word, an unknown word, and a word after a common option all give the same line, which does
  // not repeat the word.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--logic"},
                                               std::vector<std::string>{"--logic", "frob", "x"},
                                               std::vector<std::string>{"--quiet", "--logic", "Mock"}}) {
    ProgramRun run = run_twinsift(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "twinsift: unknown logic command\n") << args.back();
  }
}

TEST(Entry, NoArgumentsWithADisplayTriesToOpenIt) {
  ProgramOptions options;
  // With a display named, a run without arguments tries to open a window instead of reporting on
  // the current directory, and the failure ends it.
  options.env["DISPLAY"] = ":9987";  // no server answers there
  options.env["ORVANE_WINDOW_SYSTEM"] = std::nullopt;
  ProgramRun run = run_twinsift({}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "twinsift: cannot open display\n");
}

}  // namespace
