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

TEST(SanitizeDisplay, KeepsDrawableBytesAndMarksTheRest) {
  const TextCase cases[] = {
      {"a\tb\nc ~", "a\tb\nc ~"},
      {"a\rb", "a?b"},
      {std::string("nul\0x", 5), "nul?x"},
      {"\x7f", "?"},
      {"\xc3\xa9", "??"},  // each byte of a UTF-8 character
      {"\x1b"
       "x",
       "?x"},  // an escape not followed by "["
  };
  for (const TextCase& c : cases) EXPECT_EQ(sanitize_display(c.in), c.out) << c.in;
}

TEST(SanitizeDisplay, DropsCompleteControlSequences) {
  const TextCase cases[] = {
      {"\x1b[31mred\x1b[0m", "red"},
      {"\x1b[1;32;40mx", "x"},
      {"a\x1b[?25lb", "ab"},
      {"\x1b[@x", "x"},  // the final byte alone
  };
  for (const TextCase& c : cases) EXPECT_EQ(sanitize_display(c.in), c.out) << c.in;
}

// A file name ending in ESC "[" must not swallow the lines after it.
TEST(SanitizeDisplay, UnfinishedSequenceCannotHideLaterLines) {
  const TextCase cases[] = {
      {"KEEP /t/a\x1b[\nDROP /t/b\n", "KEEP /t/a?[\nDROP /t/b\n"},
      {"name\x1b[", "name?["},
      {"name\x1b[12", "name?[12"},
      {"\x1b[1\xff"
       "m",
       "?[1?m"},
      {"\x1b[\x1b[31mx", "?[x"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(sanitize_display(c.in), c.out) << c.in;
}

TEST(SummaryLine, TakesTheLastLineWithContentCutTo110) {
  const std::string long_line(150, 'x');
  const TextCase cases[] = {
      {"", ""},
      {"\n\n", ""},
      {"one\ntwo\n\n", "two"},
      {"only", "only"},
      {"head\n" + long_line + "\n", std::string(110, 'x')},
      {"a\n\x1b[1mbold\x1b[0m\n", "bold"},
      {"a\nx\ry\n", "x?y"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(summary_line(c.in), c.out) << c.in;
}

}  // namespace
