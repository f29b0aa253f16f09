#include "app/gui/display_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
  std::string in;
  std::string out;
};

TEST(Trim, RemovesOnlyTheOuterBlankSet) {
  const TextCase cases[] = {
      {"", ""},       {" \t\r\n", ""}, {"  /tmp/a b \n", "/tmp/a b"},
      {"\t\rx", "x"}, {"x\v", "x\v"},  // a vertical tab is not in the set
  };
  for (const TextCase& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
}

// The summary is cut by character: a name's UTF-8 characters are never split.
TEST(SummaryLine, TakesTheLastLineWithContentCutTo110Characters) {
  const std::string long_line(150, 'x');
  std::string chinese;  // 150 characters of three bytes each
  for (int i = 0; i < 150; ++i) chinese += "\xe6\x96\x87";
  const TextCase cases[] = {
      {"", ""},
      {"\n\n", ""},
      {"one\ntwo\n\n", "two"},
      {"only", "only"},
      {"head\n" + long_line + "\n", std::string(110, 'x')},
      {"head\n" + chinese + "\n", chinese.substr(0, 330)},
      {"head\nr\xc3\xa9sum\xc3\xa9\n", "r\xc3\xa9sum\xc3\xa9"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(summary_line(c.in), c.out) << c.in;
}

}  // namespace
