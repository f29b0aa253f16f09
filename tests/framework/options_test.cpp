/*
 * Checks ov_options_parse through its result code, the OvOptions it fills, the text it prints and
 * the process-wide theme, design and render mode it sets. Result 0 means carry on, 1 means the
 * request was answered by printing, and 2 means an error. Tests go through the fixture's parse(),
 * which builds an argv and captures both output streams. SetUp resets the shared state once per
 * test, not between calls, so a test that parses several times starts each later call from what
 * the earlier one left.
 */
#include "framework/options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "toolkit/design.h"
#include "toolkit/render_mode.h"

namespace {

// Application options that the parser must pass on in rest instead of refusing. The tests expect
// --keep=newest to get through and --keepx to be an unknown option. --logic is special: it ends
// parsing.
const std::vector<std::string> kAppOptions = {"--keep", "--keep=", "--plan", "--logic"};
const std::vector<std::string> kColumns = {"free", "used"};

// Keeps the outcome of one call together, so a test can check the result code, the options and
// both streams after the capture has ended.
struct Parse {
  int result;
  OvOptions opts;
  std::string out;
  std::string err;
};

// The parser writes process-wide state; every test starts from the state a fresh process has.
class OptionsTest : public ::testing::Test {
 protected:
  // The parser falls back to ORVANE_THEME when no --theme is given, so a value exported in the
  // shell that runs the tests would change the defaults they expect.
  void SetUp() override {
    ov_theme_active_ref() = nullptr;
    xf::design_ref() = xf::Design{};
    xf::render_mode_state() = xf::RenderMode::retained;
    xf::prerender_state() = false;
    unsetenv("ORVANE_THEME");
    unsetenv("ORVANE_ROUNDED");
  }

  static Parse parse(std::vector<std::string> args,
                     const std::vector<std::string>& columns = kColumns) {
    // The first argument stands for the program name. It goes in before the pointers are taken,
    // because inserting can move the strings.
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    // The pointers lead into args, which is a by-value parameter and so outlives the call. The
    // closing null matches what main receives and is not counted in the argument count.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Parse p;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    p.result = ov_options_parse(static_cast<int>(args.size()), argv.data(), "demo", "9.9",
                                "app usage line", kAppOptions, columns, p.opts);
    // Both captures have to end here: GoogleTest allows one per stream at a time, and the next
    // parse starts new ones.
    p.out = ::testing::internal::GetCapturedStdout();
    p.err = ::testing::internal::GetCapturedStderr();
    return p;
  }
};

std::string usage_with_columns() { return ov_options_usage("demo", "app usage line", kColumns); }

TEST_F(OptionsTest, UsageTextNamesTheLogColumnsOrSaysLoggingIsUnsupported) {
  // Without columns the two logging options are described as unsupported, and an empty application
  // line leaves no blank line behind.
  EXPECT_EQ(ov_options_usage("demo", "", {}),
            "usage: demo [common options] [app options]\n"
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
            "  --logging/--interval   not supported by this app: one-shot file/content\n"
            "operation, no sampled state (see README)\n");
  std::string with = usage_with_columns();
  // rfind with position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(with.rfind(
                "usage: demo [common options] [app options]\napp usage line\ncommon options:\n", 0),
            0u);
  EXPECT_NE(
      with.find("  --logging FILE.csv     CSV log (append; header timestamp,app,event,free,used)\n"
                "  --interval SECONDS     logging sample interval (default 5, must be > 0)\n"),
      std::string::npos);
}

TEST_F(OptionsTest, NoArgumentsKeepsDefaults) {
  Parse p = parse({});
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.opts.theme, nullptr);
  // A width of 0 stands for no size given; accepted sizes begin at 200x150.
  EXPECT_EQ(p.opts.width, 0);
  EXPECT_EQ(p.opts.interval, 5.0);
  EXPECT_TRUE(p.opts.rest.empty());
  EXPECT_FALSE(xf::design_ref().applied);
  EXPECT_EQ(p.out + p.err, "");
}

// Parsing stops at the option that answers, so the --bogus after --help is not reported. The table
// of errors below has the opposite order, where --bogus comes first and wins.
TEST_F(OptionsTest, AnswersHelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--help"}, usage_with_columns()},
      {{"-h"}, usage_with_columns()},
      {{"--verbose", "--help", "--bogus"}, usage_with_columns()},
      {{"--version"}, "demo 9.9\n"},
  };
  for (const Case& c : cases) {
    Parse p = parse(c.args);
    EXPECT_EQ(p.result, 1) << c.args[0];
    EXPECT_EQ(p.out, c.out) << c.args[0];
    EXPECT_EQ(p.err, "");
  }
}

TEST_F(OptionsTest, UsageErrorsPrintTheMessageAndTheUsage) {
  // A value option takes the next argument even when it looks like an option, so "--geometry
  // --fullscreen" complains about the size '--fullscreen'. The size rows step just past the
  // limits: 199 is below the least width of 200, 149 below the least height of 150, and 7681 above
  // the greatest width of 7680. Others leave text after the number or use a capital X.
  struct Case {
    std::vector<std::string> args;
    // An empty list stands for an application without logging, where --logging and --interval are
    // refused even with a usable value.
    std::vector<std::string> columns;
    std::string message;
  } cases[] = {
      {{"--geometry"}, kColumns, "--geometry needs WxH"},
      {{"--geometry", "--fullscreen"},
       kColumns,
       "invalid --geometry '--fullscreen' (want WxH, 200x150..7680x4320)"},
      {{"--geometry=199x150"},
       kColumns,
       "invalid --geometry '199x150' (want WxH, 200x150..7680x4320)"},
      {{"--geometry", "200x149"},
       kColumns,
       "invalid --geometry '200x149' (want WxH, 200x150..7680x4320)"},
      {{"--geometry", "7681x600"},
       kColumns,
       "invalid --geometry '7681x600' (want WxH, 200x150..7680x4320)"},
      {{"--geometry", "300x200x1"},
       kColumns,
       "invalid --geometry '300x200x1' (want WxH, 200x150..7680x4320)"},
      {{"--geometry", "300x200 "},
       kColumns,
       "invalid --geometry '300x200 ' (want WxH, 200x150..7680x4320)"},
      {{"--geometry", "300X200"},
       kColumns,
       "invalid --geometry '300X200' (want WxH, 200x150..7680x4320)"},
      {{"--screenshot"}, kColumns, "--screenshot needs a file"},
      {{"--screenshot="}, kColumns, "--screenshot needs a file"},
      {{"--logging", "x.csv"}, {}, "--logging not supported by this app"},
      {{"--logging="}, kColumns, "--logging needs a file"},
      {{"--logging"}, kColumns, "--logging needs a file"},
      {{"--interval", "1"},
       {},
       "--interval not supported by this app (logging is N/A, see README)"},
      {{"--interval"}, kColumns, "--interval needs seconds"},
      {{"--interval", "0"}, kColumns, "invalid --interval '0' (must be a number > 0)"},
      {{"--interval", "-1"}, kColumns, "invalid --interval '-1' (must be a number > 0)"},
      {{"--interval", "5s"}, kColumns, "invalid --interval '5s' (must be a number > 0)"},
      {{"--interval="}, kColumns, "invalid --interval '' (must be a number > 0)"},
      {{"--interval", "nan"}, kColumns, "invalid --interval 'nan' (must be a number > 0)"},
      {{"--render-mode"}, kColumns, "--render-mode needs immediate|dirty|retained"},
      {{"--render-mode="}, kColumns, "--render-mode needs immediate|dirty|retained"},
      {{"--render-mode", "fast"},
       kColumns,
       "invalid --render-mode 'fast' (want immediate|dirty|retained)"},
      {{"--"}, kColumns, "unknown option --"},
      {{"--keepx"}, kColumns, "unknown option --keepx"},
      {{"--bogus", "--help"}, kColumns, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    Parse p = parse(c.args, c.columns);
    // Built from the row's own columns, because the end of the usage text depends on them.
    std::string usage = ov_options_usage("demo", "app usage line", c.columns);
    EXPECT_EQ(p.result, 2) << c.args[0];
    EXPECT_EQ(p.err, "error: " + c.message + "\n" + usage) << c.args[0];
    EXPECT_EQ(p.out, "");
  }
}

TEST_F(OptionsTest, AcceptsValuesAtTheirBounds) {
  // Both bounds are inclusive. A space before the size is accepted, while one after it is refused
  // in the table of errors.
  struct Case {
    std::vector<std::string> args;
    int width, height;
  } cases[] = {
      {{"--geometry", "200x150"}, 200, 150},
      {{"--geometry=7680x4320"}, 7680, 4320},
      {{"--geometry", " 640x480"}, 640, 480},
  };
  for (const Case& c : cases) {
    Parse p = parse(c.args);
    ASSERT_EQ(p.result, 0) << c.args[0] << p.err;
    EXPECT_EQ(p.opts.width, c.width);
    EXPECT_EQ(p.opts.height, c.height);
  }
  // Mixes the "=" form with separate values in one call, to show that each option takes up its own
  // value and no more.
  Parse p = parse({"--interval=0.5", "--logging", "--x.csv", "--screenshot=s.png", "--fullscreen",
                   "--quiet", "--prerender"});
  ASSERT_EQ(p.result, 0) << p.err;
  EXPECT_EQ(p.opts.interval, 0.5);
  EXPECT_EQ(p.opts.logging, "--x.csv");  // a value is taken whatever it looks like
  EXPECT_EQ(p.opts.screenshot, "s.png");
  EXPECT_TRUE(p.opts.fullscreen);
  EXPECT_EQ(p.opts.verbosity, -1);
  // --verbose gives 1 and --quiet gives -1; when both are present the later one wins.
  EXPECT_EQ(parse({"--quiet", "--verbose"}).opts.verbosity, 1);
}

TEST_F(OptionsTest, RestKeepsApplicationArgumentsInOrder) {
  // --verbose is taken out of the middle without disturbing the order of the rest. "-v", the empty
  // string and "-" are not common options and pass through as they are.
  Parse p = parse({"dir", "--keep=newest", "-v", "", "-", "--plan", "--verbose", "--keep"});
  ASSERT_EQ(p.result, 0);
  EXPECT_EQ(p.opts.rest,
            (std::vector<std::string>{"dir", "--keep=newest", "-v", "", "-", "--plan", "--keep"}));
  EXPECT_EQ(p.opts.verbosity, 1);
}

TEST_F(OptionsTest, LogicTakesTheRestVerbatim) {
  // Options before --logic still belong to the parser, so --quiet is missing from rest. From
  // --logic onwards nothing is examined: --help prints nothing and --bogus is no error.
  Parse p = parse({"--quiet", "--logic", "run", "--help", "--bogus"});
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(p.opts.rest, (std::vector<std::string>{"--logic", "run", "--help", "--bogus"}));
}

TEST_F(OptionsTest, ThemeSelection) {
  Parse named = parse({"--theme", "nord"});
  ASSERT_EQ(named.result, 0);
  EXPECT_STREQ(named.opts.theme->name, "nord");
  // Compares pointers: the active theme and the one in the options must be the same object, not
  // two with equal names.
  EXPECT_EQ(ov_theme_active_ref(), named.opts.theme);
  EXPECT_TRUE(xf::design_ref().applied);

  // Runs on top of the theme chosen above, so a later choice has to replace an earlier one.
  Parse eq = parse({"--theme=github-light"});
  ASSERT_EQ(eq.result, 0);
  EXPECT_STREQ(eq.opts.theme->name, "github-light");
}

TEST_F(OptionsTest, BareThemeListsTheCatalogue) {
  // --theme counts as bare when it comes last and also when an option follows. This differs from
  // --geometry, which would take that option as its value.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--theme"}, std::vector<std::string>{"--theme", "--verbose"}}) {
    Parse p = parse(args);
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p.out, ov_theme_list());
    EXPECT_EQ(p.opts.verbosity, 0);  // the following option is not examined
  }
  std::string list = ov_theme_list();
  EXPECT_EQ(list.rfind("Available themes (--theme <name> or ORVANE_THEME=<name>):\n"
                       "  github-dark          GitHub Primer dark; most-installed VS Code color "
                       "theme family. (dark)\n",
                       0),
            0u);
  EXPECT_NE(list.find("  solarized-light      Ink-on-cream Solarized counterpart sharing the "
                      "accent set. (light)\n"),
            std::string::npos);
}

TEST_F(OptionsTest, UnknownThemeIsReportedWithTheListAndNoUsage) {
  // Names are case-sensitive, so "Nord" fails although "nord" exists. "--theme=" is an empty name
  // and therefore an error, not a request for the list.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--theme", "Nord"}, std::vector<std::string>{"--theme="}}) {
    Parse p = parse(args);
    // The "--theme=" row has a single argument, so the name expected in the message is empty.
    std::string name = args.size() == 2 ? args[1] : "";
    EXPECT_EQ(p.result, 2);
    EXPECT_EQ(p.err, "error: unknown theme '" + name + "'\n" + ov_theme_list());
    EXPECT_EQ(p.opts.theme, nullptr);
  }
}

TEST_F(OptionsTest, EnvironmentThemeIsAFallbackOnly) {
  setenv("ORVANE_THEME", "dracula", 1);
  EXPECT_STREQ(parse({}).opts.theme->name, "dracula");

  // A bad name in the environment does no harm while the command line names a theme. It becomes an
  // error once the parser has to fall back on it.
  setenv("ORVANE_THEME", "no-such-theme", 1);
  EXPECT_STREQ(parse({"--theme", "monokai"}).opts.theme->name, "monokai");
  Parse bad = parse({});
  EXPECT_EQ(bad.result, 2);
  EXPECT_EQ(bad.err, "error: unknown theme 'no-such-theme'\n" + ov_theme_list());

  // An empty variable counts as unset, unlike an empty name after "--theme=".
  setenv("ORVANE_THEME", "", 1);
  Parse empty = parse({});
  EXPECT_EQ(empty.result, 0);
  EXPECT_EQ(empty.opts.theme, nullptr);
}

TEST_F(OptionsTest, RenderModeRules) {
  // "prerender" is also accepted as a mode and means retained with the prerender flag set. A later
  // --render-mode clears that flag: "prerender" followed by "dirty" ends as dirty with the flag
  // false. --prerender after "immediate" overrides it with retained.
  struct Case {
    std::vector<std::string> args;
    xf::RenderMode mode;
    bool prerender;
  } cases[] = {
      {{"--render-mode", "immediate"}, xf::RenderMode::immediate, false},
      {{"--render-mode=dirty"}, xf::RenderMode::dirty, false},
      {{"--render-mode", "retained"}, xf::RenderMode::retained, false},
      {{"--render-mode", "prerender"}, xf::RenderMode::retained, true},
      {{"--render-mode", "immediate", "--prerender"}, xf::RenderMode::retained, true},
      {{"--render-mode", "prerender", "--render-mode", "dirty"}, xf::RenderMode::dirty, false},
  };
  const xf::RenderMode untouched{7};  // no mode has this value
  for (const Case& c : cases) {
    // SetUp leaves the mode at retained, which would hide a missing write in the rows that expect
    // retained.
    xf::render_mode_state() = untouched;  // changed only when the command line names a mode
    // Reset for each row, since a true left by one would carry over into the next.
    xf::prerender_state() = false;
    Parse p = parse(c.args);
    ASSERT_EQ(p.result, 0) << p.err;
    EXPECT_EQ(xf::render_mode_state(), c.mode) << c.args.back();
    EXPECT_EQ(xf::prerender_state(), c.prerender) << c.args.back();
  }
  xf::render_mode_state() = untouched;
  parse({});
  EXPECT_EQ(xf::render_mode_state(), untouched);
  // "dirty" is valid by itself, but the unknown option after it fails the whole command line. The
  // mode may therefore be stored only once the arguments have been accepted.
  parse({"--render-mode", "dirty", "--bogus"});
  EXPECT_EQ(xf::render_mode_state(), untouched);  // an error leaves the mode alone
}

}  // namespace
