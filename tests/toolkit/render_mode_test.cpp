/*
 * Checks how a render mode is chosen, from the whole program down to the name parser. The first
 * test starts the probe program once per case and compares the line it prints: the mode as a
 * number, then the prerender flag as 0 or 1. The second calls parse_render_mode directly and looks
 * at both output arguments. Names match exactly, including case and spaces.
 */
#include <gtest/gtest.h>

#include "tests/kit/run_program.h"
#include "toolkit/render_mode.h"

namespace {

// The render mode reads its environment once, at first use, so each case needs a fresh process:
// the parser leaves the state alone without a command-line mode, and a command-line mode wins.
TEST(RenderMode, EnvironmentIsTheFallbackAndTheCommandLineWins) {
  struct Case {
    std::optional<std::string> env;
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {std::nullopt, {}, "2 0"},
      {"immediate", {}, "0 0"},
      {"dirty", {}, "1 0"},
      {"retained", {}, "2 0"},
      {"prerender", {}, "2 0"},
      {"Immediate", {}, "2 0"},
      {"immediate", {"--render-mode", "dirty"}, "1 0"},
      {"dirty", {"--prerender"}, "2 1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {RENDER_MODE_PROBE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ProgramOptions options;
    options.env["ORVANE_RENDER_MODE"] = c.env;
    ProgramRun run = run_program(argv, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(c.expected) + "\n") << c.env.value_or("(unset)");
  }
}

TEST(RenderMode, NamesParseToModesAndAnythingElseIsRefused) {
  struct Case {
    const char* name;
    bool known;
    xf::RenderMode mode;
    bool prerender;
  } cases[] = {
      {"immediate", true, xf::RenderMode::immediate, false},
      {"dirty", true, xf::RenderMode::dirty, false},
      {"retained", true, xf::RenderMode::retained, false},
      {"prerender", true, xf::RenderMode::retained, true},
      {"Dirty", false, xf::RenderMode{7}, true},
      {"dirty ", false, xf::RenderMode{7}, true},
      {"", false, xf::RenderMode{7}, true},
  };
  for (const Case& c : cases) {
    // Neither start value is what the plain modes produce, so a refused name is seen to leave both
    // outputs untouched, and an accepted one to write both.
    xf::RenderMode mode{7};
    bool prerender = true;
    EXPECT_EQ(xf::parse_render_mode(c.name, mode, prerender), c.known) << '"' << c.name << '"';
    EXPECT_EQ(mode, c.mode) << '"' << c.name << '"';
    EXPECT_EQ(prerender, c.prerender) << '"' << c.name << '"';
  }
}

}  // namespace
