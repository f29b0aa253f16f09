/*
 * Checks how visible_text turns a name's raw bytes into text that can be shown on one line, and
 * how visible_lines does the same while keeping newlines. The first test pins exact results, the
 * second requires different names to give different texts, and the third covers text of several
 * lines.
 */
#include "app/base/visible_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(VisibleText, EscapesWhatDrawsNothingOfItselfAndKeepsCharacters) {
  struct Case {
    // A std::string rather than a C string, so that the case with a NUL byte can give its length
    // and keep it.
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"plain/path.txt", "plain/path.txt"},
      {"r\xc3\xa9sum\xc3\xa9.txt", "r\xc3\xa9sum\xc3\xa9.txt"},
      {"\xe6\x96\x87\xe4\xbb\xb6.txt", "\xe6\x96\x87\xe4\xbb\xb6.txt"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"esc\x1b[31mred", "esc\\e[31mred"},
      {"line\nfeed\ttab\rcr", "line\\nfeed\\ttab\\rcr"},
      {"back\\slash", "back\\\\slash"},
      {std::string("\x01\x1f\x7f\x00", 4), "\\x01\\x1f\\x7f\\x00"},
      {"\xe9t\xe9", "\\xe9t\\xe9"},         // Latin-1, not UTF-8
      {"\xc0\xaf", "\\xc0\\xaf"},           // overlong "/"
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // encoded surrogate
      {"\xe2\x82", "\\xe2\\x82"},           // cut short
      {"\xc2\x85next", "\\u0085next"},      // C1 control
      {"a\xe2\x80\x8b"
       "b",
       "a\\u200bb"},  // zero-width space
      {"\xe2\x80\xae"
       "cod.exe",
       "\\u202ecod.exe"},  // right-to-left override
      {"\xef\xbb\xbf"
       "bom",
       "\\ufeffbom"},
  };
  for (const Case& c : cases) EXPECT_EQ(visible_text(c.bytes), c.shown) << c.shown;
}

// The window tells names apart by their text alone, one line each.
TEST(VisibleText, DifferentNamesNeverLookAlikeAndNoneBreaksTheLine) {
  // Raw bytes stand beside names that spell out their escapes. An ESC byte is shown as \e, so a
  // backslash typed in a name has to be doubled, or the second and third names would look the
  // same.
  const std::string names[] = {
      "escred.txt",
      "esc\x1b[31mred.txt",
      "esc\\e[31mred.txt",
      "esc\\\x1b[31mred.txt",
      "a\nb",
      "a\\nb",
      "a\\\nb",
      "a\xe2\x80\x8b"
      "b",
      "ab",
      "a\\u200bb",
      "\xc3\xa9",
      "\\xc3\\xa9",
      "\xc3",
      "\\xc3",
      "\xc2\x85",
      "\\u0085",
      "\\x85",
  };
  std::set<std::string> seen;
  for (const std::string& name : names) {
    std::string shown = visible_text(name);
    // insert reports false when an earlier name already gave this text.
    EXPECT_TRUE(seen.insert(shown).second) << shown;
    // Unsigned, so that UTF-8 bytes from 0x80 up compare as large values and not as negative ones.
    for (unsigned char c : shown) EXPECT_TRUE(c >= 0x20 && c != 0x7f) << shown;
  }
}

TEST(VisibleText, LinesKeepTheirBreaks) {
  EXPECT_EQ(visible_lines("one\x1b\ntwo\t\n\nlast"), "one\\e\ntwo\\t\n\nlast");
  EXPECT_EQ(visible_lines("ends\n"), "ends\n");
  EXPECT_EQ(visible_lines(""), "");
}

}  // namespace
