// Where texts are cut into characters: whole UTF-8 sequences, and each malformed piece as the
// layer's decoder takes it (a stray byte alone, a cut sequence with the bytes it had), and which
// characters typing may insert.
#include "toolkit/widgets/text_chars.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::size_t> ends_of(const std::string& text) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < text.size(); i = xf::char_end(text, i))
    ends.push_back(xf::char_end(text, i));
  return ends;
}

TEST(TextChars, TextsCutIntoCharactersAsTheLayerDecodesThem) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> ends;
    const char* printable;  // one mark a character: + printable, - not
  } cases[] = {
      {"ASCII", "ab", {1, 2}, "++"},
      {"two, three and four bytes", "\xC3\xA9\xE6\x96\x87\xF0\x9F\x98\x80", {2, 5, 9}, "+++"},
      {"a cut sequence keeps the bytes it had", "\xE6\x96z", {2, 3}, "-+"},
      {"a stray continuation byte stands alone", "\x80\x80\xC3\xA9", {1, 2, 4}, "--+"},
      {"a lead byte at the end", "a\xF0", {1, 2}, "+-"},
      {"C0, C1 and 0xF5 up cannot lead", "\xC0\xAF\xF5\x80", {1, 2, 3, 4}, "----"},
      {"an overlong three-byte form is cut after its lead", "\xE0\x80\x80", {1, 2, 3}, "---"},
      {"an encoded surrogate is cut after its lead", "\xED\xA0\x80", {1, 2, 3}, "---"},
      {"past U+10FFFF is cut after its lead", "\xF4\x90\x80\x80", {1, 2, 3, 4}, "----"},
      {"the last code point is whole", "\xF4\x8F\xBF\xBF", {4}, "+"},
      {"controls: NUL, tab, DEL, U+0085; U+00A0 is printable",
       std::string("\0\t\x7F\xC2\x85\xC2\xA0", 7),
       {1, 2, 3, 5, 7},
       "----+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ends_of(c.text), c.ends);
    std::size_t start = 0;
    for (std::size_t k = 0; k < c.ends.size(); ++k) {
      EXPECT_EQ(xf::printable_char(c.text, start), c.printable[k] == '+') << "character " << k;
      for (std::size_t i = start; i < c.ends[k]; ++i)
        EXPECT_EQ(xf::char_start_at(c.text, i), start);
      EXPECT_EQ(xf::char_start_before(c.text, c.ends[k]), start);
      start = c.ends[k];
    }
    EXPECT_EQ(xf::char_start_at(c.text, c.text.size()), c.text.size());
  }
}

// Going back from any byte finds the start that the walk from the beginning gives, in random
// bytes dense with leads and continuations.
TEST(TextChars, TheStartFoundBackwardsIsTheOneWalkedToForwards) {
  const unsigned char kBytes[] = {'a',  0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC2,
                                  0xDF, 0xE0, 0xE6, 0xED, 0xF0, 0xF4, 0xF5, 0xFF};
  std::mt19937 rng(17);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (unsigned n = 1 + rng() % 12; n > 0; --n) text.push_back(char(kBytes[rng() % 16]));
    std::size_t start = 0;
    for (std::size_t end : ends_of(text)) {
      for (std::size_t i = start; i < end; ++i)
        ASSERT_EQ(xf::char_start_at(text, i), start) << testing::PrintToString(text) << " " << i;
      start = end;
    }
  }
}

}  // namespace
