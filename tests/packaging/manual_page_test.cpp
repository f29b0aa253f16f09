/*
 * Holds the manual page against the program: the options of the usage must occur in its text, man
 * must render it without complaint, and its header must carry the version the program prints.
 */
#include <gtest/gtest.h>

#include <regex>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/packaging/usage_options.h"

namespace {

const std::string kPage = TWINSIFT_SOURCE_DIR "/packaging/twinsift.1";

// The page's text as a reader sees it: escaped hyphens plain, font changes gone.
std::string page_text() {
  // The roff source may write --keep as \-\-keep, which options_named_in would not recognise.
  std::string text = std::regex_replace(read_file(kPage), std::regex(R"(\\-)"), "-");
  return std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
}

}  // namespace

TEST(ManualPage, DescribesEveryOptionTheUsageNames) {
  std::set<std::string> usage = usage_options();
  // With an empty usage set the loop below would pass without checking anything, so a few names
  // must be there first.
  for (const char* known : {"--min-size", "--render-mode", "--zolvo", "--interval"}) {
    ASSERT_TRUE(usage.count(known)) << "the usage texts no longer name " << known;
  }
  std::set<std::string> documented = options_named_in(page_text());
  for (const std::string& option : usage) EXPECT_TRUE(documented.count(option)) << option;
}

TEST(ManualPage, RendersWithoutWarnings) {
  ProgramOptions options;
  options.env["MANWIDTH"] = "80";
  ProgramRun run =
      run_program({"man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", kPage}, options);
  EXPECT_EQ(run.status, 0);
  // man can warn and still exit with 0, so the warnings have to be looked for here.
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out, "");
}

TEST(ManualPage, HeaderNamesTheProgramsVersion) {
  ProgramRun version = run_twinsift({"--version"});
  ASSERT_EQ(version.status, 0);
  // Drops the newline that ends the output.
  std::string name_and_version = version.out.substr(0, version.out.size() - 1);
  EXPECT_NE(read_file(kPage).find("\"" + name_and_version + "\" \"User Commands\""),
            std::string::npos)
      << name_and_version;
}
