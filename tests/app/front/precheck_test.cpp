// The console pre-check of common options, reached through --logic run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace {

// The line expected when no --interval is given, which shows the 5 s default. It ends in a newline
// because the tests compare it with the whole of stderr.
const char* const kVerboseLine = "twinsift: console options: logging=off interval=5s verbosity=1\n";

// Takes the list by value, so the case tables stay as written. The two words go in front of the
// options under test: {"--theme=nord", "."} is run as --logic run --theme=nord with "." last.
std::vector<std::string> logic_run_args(std::vector<std::string> args) {
  args.insert(args.begin(), {"--logic", "run"});
  return args;
}

// The table also pins how values are taken. --interval consumes the next word even if it looks
// like an option, so "--interval --help" complains about the value '--help' and prints no help. A
// missing value and an empty one differ for --interval but share one message for --logging. The
// last case shows that a refused option wins over a --version standing before it.
TEST(Precheck, RefusalsEndTheRunWithOneErrorLine) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--theme=nord", "."},
       "twinsift: error: console-only app: GUI option --theme is not supported"},
      {{".", "--geometry", "10x10"},
       "twinsift: error: console-only app: GUI option --geometry is not supported"},
      {{"--fullscreen"},
       "twinsift: error: console-only app: GUI option --fullscreen is not supported"},
      {{"--screenshot=x.png"},
       "twinsift: error: console-only app: GUI option --screenshot is not supported"},
      {{"--logging"}, "twinsift: error: --logging needs a file"},
      {{"--logging="}, "twinsift: error: --logging needs a file"},
      {{"--logging", "x.csv"},
       "twinsift: error: --logging not supported by this app: one-shot scan/report on a "
       "user-supplied path; no time series"},
      {{"--logging=x.csv"},
       "twinsift: error: --logging not supported by this app: one-shot scan/report on a "
       "user-supplied path; no time series"},
      {{"--interval"}, "twinsift: error: --interval needs a value (seconds > 0)"},
      {{"--interval", "0"}, "twinsift: error: invalid --interval '0' (want seconds > 0)"},
      {{"--interval", "-1"}, "twinsift: error: invalid --interval '-1' (want seconds > 0)"},
      {{"--interval", "abc"}, "twinsift: error: invalid --interval 'abc' (want seconds > 0)"},
      {{"--interval", "2s"}, "twinsift: error: invalid --interval '2s' (want seconds > 0)"},
      {{"--interval="}, "twinsift: error: invalid --interval '' (want seconds > 0)"},
      {{"--interval", "inf"}, "twinsift: error: invalid --interval 'inf' (want seconds > 0)"},
      {{"--interval", "nan"}, "twinsift: error: invalid --interval 'nan' (want seconds > 0)"},
      {{"--interval", "--help"}, "twinsift: error: invalid --interval '--help' (want seconds > 0)"},
      {{"--version", "--theme"},
       "twinsift: error: console-only app: GUI option --theme is not supported"},
  };
  for (const Case& c : cases) {
    ProgramOptions options;
    // Relative names such as x.csv and x.png resolve against this empty directory, so a file
    // created by any case would be found by the check after the loop.
    options.cwd = dir.path();
    ProgramRun run = run_twinsift(logic_run_args(c.args), options);
    EXPECT_EQ(run.out, "") << c.error;
    // Comparing the whole of stderr, not searching in it, is what proves that nothing follows the
    // one error line.
    EXPECT_EQ(run.err, c.error + "\n");
    EXPECT_EQ(run.status, 2);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // no log file was created
}

// Whichever of --version and --help comes first is answered and the other is ignored. The path
// /nonexistent in front of the help request must not turn into an error: stderr stays empty and
// the status is 0.
TEST(Precheck, HelpAndVersionAnswerTheFirstRequestInOrder) {
  ProgramRun version = run_twinsift(logic_run_args({"--version", "--help"}));
  EXPECT_EQ(version.out, "twinsift 0.1.0\n");
  EXPECT_EQ(version.status, 0);
  for (const char* first : {"--help", "-h"}) {
    ProgramRun help = run_twinsift(logic_run_args({"/nonexistent", first, "--version"}));
    // 81 is the length of the expected opening, newlines included, so the number has to change
    // together with the text.
    EXPECT_EQ(
        help.out.substr(0, 81),
        "twinsift - find duplicate files by content hash\n\nUsage: twinsift [dir] [options]\n");
    EXPECT_NE(help.out.find("one survivor per group.\ncommon console options:\n  --help "),
              std::string::npos);
    // 51 is the length of the last help line with its newline; this pins that nothing is printed
    // after it.
    EXPECT_EQ(help.out.substr(help.out.size() - 51),
              "  --verbose / --quiet    common-option diagnostics\n");
    // Only the start, one joint and the end of the help are compared as text, so the line count
    // catches a line added or lost in between.
    EXPECT_EQ(std::count(help.out.begin(), help.out.end(), '\n'), 20);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.status, 0);
  }
}

// The later of --verbose and --quiet wins: quiet then verbose prints the line, verbose then quiet
// prints nothing. With an unknown option the diagnostics line still appears, ahead of the error.
TEST(Precheck, VerbosityGivesOneDiagnosticsLineAfterTheReport) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--verbose", dir.path()}, kVerboseLine},
      {{dir.path(), "--interval", "2.5", "--verbose"},
       "twinsift: console options: logging=off interval=2.5s verbosity=1\n"},
      {{"--interval=0.25", "--quiet", "--verbose", dir.path()},
       "twinsift: console options: logging=off interval=0.25s verbosity=1\n"},
      {{"--verbose", "--quiet", dir.path()}, ""},
      {{dir.path(), "--keep", "--verbose"},
       std::string(kVerboseLine) + "twinsift: unknown option --keep\n"},
  };
  for (const Case& c : cases) {
    ProgramRun run = run_twinsift(logic_run_args(c.args));
    EXPECT_EQ(run.err, c.err);
    // The expected stdout and status follow from the expected stderr: an unknown option means no
    // report and status 2, every other case means the report of an empty directory and status 0.
    bool usage_error = c.err.find("unknown option") != std::string::npos;
    EXPECT_EQ(
        run.out,
        usage_error ? "" : "\n0 duplicate groups, 0 duplicate files, 0 bytes wasted (0.00 MiB)\n");
    EXPECT_EQ(run.status, usage_error ? 2 : 0);
  }
  // The common parser consumes --verbose on a normal command line.
  EXPECT_EQ(run_twinsift({"--verbose", dir.path()}).err, "");
}

}  // namespace
