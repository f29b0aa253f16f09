#include "app/engine/json_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string json(const std::string& bytes) {
  std::string out;
  append_json_string(out, bytes);
  return out;
}

TEST(JsonString, EscapesWhatJsonRequiresAndMarksInvalidBytes) {
  // The length 3 keeps the NUL byte in its string, and "A" is a separate literal because \x82A
  // would be read as one hex escape.
  struct Case {
    std::string bytes;
    std::string want;
  } cases[] = {
      {"plain/path.txt", "\"plain/path.txt\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {std::string("\x01\x1f\x00", 3), "\"\\u0001\\u001f\\u0000\""},
      {"\x7f", "\"\x7f\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"\xe9t\xe9", "\"\\udce9t\\udce9\""},                      // Latin-1, not UTF-8
      {"\xc0\xaf", "\"\\udcc0\\udcaf\""},                        // overlong "/"
      {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},             // encoded surrogate
      {"\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},  // above U+10FFFF
      {"\xe2\x82", "\"\\udce2\\udc82\""},                        // cut short at the end
      {"\xe2\x82"
       "A",
       "\"\\udce2\\udc82A\""},  // cut short before ASCII
      {"\x80\xff", "\"\\udc80\\udcff\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json(c.bytes), c.want) << c.want;
}

// The window's form is the same JSON, with what would draw nothing escaped as well.
TEST(JsonString, VisibleFormEscapesHiddenCharactersToo) {
  struct Case {
    std::string bytes;
    std::string want;
  } cases[] = {
      {"\x7f", "\"\\u007f\""},
      {"\xc2\x85|\xe2\x80\x8b|\xef\xbb\xbf", "\"\\u0085|\\u200b|\\ufeff\""},
      {"\x1b\n\xe9\\", "\"\\u001b\\n\\udce9\\\\\""},
      {"r\xc3\xa9sum\xc3\xa9 \xe6\x96\x87", "\"r\xc3\xa9sum\xc3\xa9 \xe6\x96\x87\""},
  };
  for (const Case& c : cases) {
    std::string out;
    append_visible_json_string(out, c.bytes);
    EXPECT_EQ(out, c.want) << c.want;
  }
}

TEST(JsonString, LongEscapedTextIsNeverCut) {
  std::string bytes(5000, '\x01');
  std::string out = json(bytes);
  // Each 01 byte becomes six characters: 5000 * 6 plus two quotes is 30002.
  EXPECT_EQ(out.size(), 2 + 6 * bytes.size());
  // The last seven characters are one whole escape and the closing quote.
  EXPECT_EQ(out.substr(out.size() - 7), "\\u0001\"");
}

}  // namespace
