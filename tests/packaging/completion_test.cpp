/*
 * Runs the packaged completion script in a real bash and compares its candidates with the usage
 * texts, with fixed lists and with the entries of a temporary directory. Each check goes through
 * complete(), which sets the variables bash would set on a Tab, so no interactive shell is needed.
 * Candidates come back as a set, so their order and repeats do not count.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <sstream>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/packaging/usage_options.h"

namespace {

// Completes the last of `words` the way bash does after a Tab (the first word is the command,
// here the program under test) and gives the candidates bash would offer, sorted.
std::set<std::string> complete(std::vector<std::string> words, const std::string& cwd = "") {
  // The completion file arrives as $0, the program and the words as "$@", so no word needs
  // quoting. For the words --keep and "", $# is 3 and COMP_CWORD is 2, the index of the empty
  // word.
  std::string script =
      "source \"$0\"\n"
      "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1))\n"
      "_twinsift\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  std::vector<std::string> argv = {"bash", "-c", script,
                                   TWINSIFT_SOURCE_DIR "/packaging/twinsift.bash-completion",
                                   TWINSIFT_BIN};
  argv.insert(argv.end(), words.begin(), words.end());
  ProgramOptions options;
  options.cwd = cwd;
  ProgramRun run = run_program(argv, options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::set<std::string> candidates;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // With no candidates printf still prints one empty line, which must not count as one.
    if (!line.empty()) candidates.insert(line);
  }
  return candidates;
}

using Words = std::set<std::string>;

}  // namespace

TEST(Completion, OffersEveryOptionTheUsageNames) {
  Words offered = complete({"--"});
  // Options offered beyond those in the usage do not fail the test.
  for (const std::string& option : usage_options()) EXPECT_TRUE(offered.count(option)) << option;
}

// The last word of each case is the one being completed; an empty one means a Tab after a space.
// Bash breaks words at "=", so an option with an attached value arrives in pieces.
TEST(Completion, CompletesValuesAndCommandWords) {
  struct Case {
    std::vector<std::string> words;
    Words expected;
  } cases[] = {
      {{"--ke"}, {"--keep"}},
      {{"--keep", ""}, {"newest", "oldest", "largest", "smallest"}},
      {{"/tmp", "--keep", "l"}, {"largest"}},
      {{"--render-mode", ""}, {"immediate", "dirty", "retained"}},
      {{"--theme", "solarized-"}, {"solarized-dark", "solarized-light"}},
      {{"--min-size", ""}, {}},
      {{"--render-mode", "="}, {"immediate", "dirty", "retained"}},  // --render-mode=
      {{"--theme", "=", "nor"}, {"nord"}},                           // --theme=nor
      {{"--keep", "=", ""}, {}},  // the scan takes no --keep=POLICY
      {{"--zolvo", "c"}, {"create", "convert"}},
      {{"--verbose", "--zolvo", ""}, {"create", "list", "extract", "test", "ratio", "convert"}},
      {{"--logic", ""}, {"mock", "selftest", "run"}},
      {{"--logic", "run", "--js"}, {"--json"}},
      {{"--logic", "mock", ""}, {}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& w : c.words) line += " '" + w + "'";
    EXPECT_EQ(complete(c.words), c.expected) << "twinsift" << line;
  }
}

TEST(Completion, OffersDirectoriesForTheScanAndFilesForArchives) {
  // All three entries start with p, so only their kind decides which are offered.
  TempDir t;
  t.write("photos/a.jpg", "x");
  t.write("pack.zolvo", "x");
  mkdir((t / "plain").c_str(), 0755);
  EXPECT_EQ(complete({"p"}, t.path()), (Words{"photos", "plain"}));
  EXPECT_EQ(complete({"--keep", "oldest", "p"}, t.path()), (Words{"photos", "plain"}));
  EXPECT_EQ(complete({"--zolvo", "test", "p"}, t.path()), (Words{"pack.zolvo", "photos", "plain"}));
}
