/*
 * Finds option names by one text search, used alike on the program's help output and on a
 * document's text, so the two sets can be compared.
 */
#include "tests/packaging/usage_options.h"

#include <gtest/gtest.h>

#include <regex>

#include "tests/kit/run_program.h"

std::set<std::string> options_named_in(const std::string& text) {
  // A letter must follow the dashes, so a bare "--" is no option; "--min-size=N" gives
  // "--min-size".
  static const std::regex option("--[a-z][a-z-]*");
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
    names.insert(it->str());
  }
  return names;
}

std::set<std::string> usage_options() {
  std::set<std::string> names;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--logic", "run", "--help"}}) {
    ProgramRun run = run_twinsift(args);
    EXPECT_EQ(run.status, 0) << run.err;
    names.merge(options_named_in(run.out));
  }
  return names;
}
