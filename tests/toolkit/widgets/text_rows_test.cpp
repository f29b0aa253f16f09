// Measuring in one pass and building rows from it give exactly what measuring every prefix
// gives: random texts in the fontless 8-pixel measure, the window's font and a font the layer
// does not know, with blanks, long words, newlines, tabs, UTF-8 and stray high bytes and NULs.
#include "toolkit/widgets/text_rows.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "tests/kit/display_fixture.h"
#include "tests/kit/widget_reference.h"
#include "toolkit/cache.h"
#include "toolkit/widgets/text_measure.h"
#include "toolkit/window_look.h"

namespace {

// Random text from pieces that matter to wrapping: words short and long, single and double
// blanks, newlines, tabs, lines starting with the heads of kHeads, and (with high set) UTF-8,
// cut sequences and NUL bytes.
std::string random_text(std::mt19937& rng, std::size_t pieces, bool high) {
  static const char* const kPieces[] = {"a",
                                        "word",
                                        "wrapping",
                                        "averyveryverylongwordindeed",
                                        " ",
                                        "  ",
                                        "\n",
                                        "\n\n",
                                        "\t",
                                        "x y z",
                                        "-/.,",
                                        "\n   DROP ",
                                        "\nKEEP (newest): "};
  static const char* const kHigh[] = {"\xC3\xA9", "\xE2\x82\xAC",         "\xF0\x9F\x98\x80",
                                      "\xC3",     "\x80\x80\x80\x80\x80", "\xFF"};
  std::string text;
  for (std::size_t i = 0; i < pieces; ++i) {
    const unsigned pick = rng() % 16;
    if (high && pick == 15) {
      text += (rng() % 4 == 0) ? std::string(1, '\0') : kHigh[rng() % std::size(kHigh)];
    } else {
      text += kPieces[rng() % std::size(kPieces)];
    }
  }
  return text;
}

// A font record the layer does not know: it measures count x max_bounds.width.
XFontStruct unknown_font() {
  XFontStruct font{};
  font.fid = 0x7FFFFF00;
  font.max_bounds.width = 7;
  return font;
}

class TextRowsTest : public ToolkitTest {
 protected:
  struct Font {
    const char* name;
    XFontStruct* font;
  };
  std::vector<Font> fonts() {
    return {{"no font", nullptr},
            {"the window's font", xf::load_font_cached(dpy, xf::kInterfaceFont)},
            {"the proportional fallback", xf::load_font_cached(dpy, "helvetica")},
            {"a font the layer does not know", &unknown}};
  }
  XFontStruct unknown = unknown_font();
};

TEST_F(TextRowsTest, PieceWidthsEqualMeasuringEveryPrefixFromEveryStart) {
  std::mt19937 rng(7);
  for (const Font& f : fonts()) {
    SCOPED_TRACE(f.name);
    xf::FontAdvances& advances = xf::font_advances(f.font);
    EXPECT_TRUE(advances.additive);
    for (int round = 0; round < 20; ++round) {
      const std::string text = random_text(rng, 12, true);
      for (std::size_t start = 0; start < text.size(); ++start) {
        xf::PieceWidths piece(advances, text, start);
        while (piece.end() < text.size()) {
          piece.extend();
          ASSERT_EQ(piece.width(),
                    xf::text_width_cached(f.font, text.substr(start, piece.end() - start)))
              << "start " << start << " end " << piece.end() << " of "
              << testing::PrintToString(text);
        }
      }
    }
  }
}

const std::vector<std::string> kHeads = {"KEEP (newest): ", "DROP "};

TEST_F(TextRowsTest, RowsAndCursorRowsEqualThePlainBuildOnRandomTexts) {
  std::mt19937 rng(11);
  for (const Font& f : fonts()) {
    SCOPED_TRACE(f.name);
    for (int round = 0; round < 150; ++round) {
      const std::string text = random_text(rng, 1 + rng() % 30, f.font != nullptr);
      const int avail = round % 3 == 0 ? 10 + round % 2 : 10 + int(rng() % 150);
      const bool wrap = round % 7 != 0;
      const xf::RowRules rules{avail, wrap, round % 2 == 0 ? kHeads : std::vector<std::string>{}};
      std::vector<xf::TextRow> rows;
      xf::build_text_rows(xf::font_advances(f.font), text, rules, rows);
      const reference::Rows expected = reference::build_rows(f.font, text, rules);
      ASSERT_EQ(rows, expected) << testing::PrintToString(text) << " in " << avail;
      for (int offset = 0; offset <= int(text.size()); ++offset)
        ASSERT_EQ(xf::row_of_offset(rows, offset), reference::cursor_row(expected, offset))
            << offset << " in " << testing::PrintToString(text);
    }
  }
}

// Rows updated after an edit equal rows built afresh: insertions, deletions and replacements of
// blanks, words and newlines anywhere, including at both ends and across lines.
TEST_F(TextRowsTest, RowsUpdatedAfterAnEditEqualRowsBuiltAfresh) {
  std::mt19937 rng(13);
  for (const Font& f : fonts()) {
    SCOPED_TRACE(f.name);
    xf::FontAdvances& advances = xf::font_advances(f.font);
    for (int round = 0; round < 300; ++round) {
      const std::string before = random_text(rng, 1 + rng() % 25, f.font != nullptr);
      const int avail = round % 5 == 0 ? 10 : 11 + int(rng() % 120);
      const bool wrap = round % 6 != 0;
      std::vector<xf::TextRow> rows;
      const xf::RowRules rules{avail, wrap, round % 2 == 0 ? kHeads : std::vector<std::string>{}};
      xf::build_text_rows(advances, before, rules, rows);
      std::string after = before;
      const std::size_t at = rng() % (after.size() + 1);
      const std::size_t removed = std::min<std::size_t>(rng() % 12, after.size() - at);
      after.replace(at, removed, rng() % 3 == 0 ? "" : random_text(rng, 1 + rng() % 3, false));
      xf::update_text_rows(advances, before, after, rules, rows);
      std::vector<xf::TextRow> fresh;
      xf::build_text_rows(advances, after, rules, fresh);
      ASSERT_EQ(rows, fresh) << testing::PrintToString(before) << " -> "
                             << testing::PrintToString(after) << " in " << avail;
    }
  }
}

// Rows by character and under heads; blanks are the only break points, and a head's are not.
TEST_F(TextRowsTest, RowsAtEightPixelsAByte) {
  struct Case {
    const char* name;
    const char* text;
    int avail;
    bool wrap;
    std::vector<xf::TextRow> rows;
    std::vector<std::string> heads = {};
  } cases[] = {
      {"the empty text is one empty row", "", 100, true, {{0, 0}}},
      {"a final newline gives an empty last row", "ab\n", 100, true, {{0, 2}, {3, 0}}},
      {"a break keeps the blank on the row it ends", "abc def", 40, true, {{0, 4}, {4, 3}}},
      {"the whole line fits exactly", "abc def", 56, true, {{0, 7}}},
      {"a long word is cut where it stops fitting",
       "abcdefghij",
       32,
       true,
       {{0, 4}, {4, 4}, {8, 2}}},
      {"at least one byte a row", "abc", 11, true, {{0, 1}, {1, 1}, {2, 1}}},
      {"10 pixels or less do not wrap", "abc def", 10, true, {{0, 7}}},
      {"wrapping off", "abc def\ngh", 16, false, {{0, 7}, {8, 2}}},
      {"the last blank that fits", "a b c d", 40, true, {{0, 4}, {4, 3}}},
      {"a row never ends inside a character",
       "\xC3\xA9\xC3\xA9\xC3\xA9",
       40,
       true,
       {{0, 4}, {4, 2}}},
      {"at least one character a row", "\xE6\x96\x87\xE6\x96\x87", 11, true, {{0, 3}, {3, 3}}},
      // A report's lines, 20 bytes to a row.
      {"without heads the tag is left alone on its row",
       "   DROP /aaaaaaaaaa/bbbbbbbbbb",
       160,
       true,
       {{0, 8}, {8, 20}, {28, 2}}},
      {"a wrapped path continues under its own start",
       "   DROP /aaaaaaaaaa/bbbbbbbbbb",
       160,
       true,
       {{0, 20}, {20, 10, 64}},
       {"KEEP (newest): ", "DROP "}},
      {"a blank in the path still breaks its rows",
       "   DROP /aa bb/cccccccccccccccc",
       160,
       true,
       {{0, 12}, {12, 12, 64}, {24, 7, 64}},
       {"DROP "}},
      {"a head with blanks of its own",
       "   KEEP (newest): pppppppppppppppppppppppppppppppppppppppp",
       320,
       true,
       {{0, 40}, {40, 18, 144}},
       {"DROP ", "KEEP (newest): "}},
      {"a head wider than half the row counts as none",
       "   DROP /aaaaaaaaaa",
       120,
       true,
       {{0, 8}, {8, 11}},
       {"DROP "}},
      {"the head comes right after the leading blanks",
       " x DROP /aaaaaaaaaaaaaaaaaaaa",
       160,
       true,
       {{0, 8}, {8, 20}, {28, 1}},
       {"DROP "}},
      {"a line that fits is one row", "   DROP /a", 160, true, {{0, 10}}, {"DROP "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<xf::TextRow> rows;
    const xf::RowRules rules{c.avail, c.wrap, c.heads};
    xf::build_text_rows(xf::font_advances(nullptr), c.text, rules, rows);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(rows, reference::build_rows(nullptr, c.text, rules));
  }
}

// Texts past 256 MiB at 8 pixels a byte are wider than an int: widths saturate, as measuring
// does, instead of wrapping around.
TEST_F(TextRowsTest, WidthsBeyondTheIntRangeSaturate) {
  XFontStruct wide = unknown_font();
  wide.max_bounds.width = 1 << 20;
  const std::string text(4096, 'm');
  // Its probe already saturates, so its widths count as not adding up: pieces are measured whole.
  EXPECT_FALSE(xf::font_advances(&wide).additive);
  EXPECT_EQ(xf::saturate_width(xf::piece_width(xf::font_advances(&wide), text, 0, text.size())),
            INT_MAX);
  EXPECT_EQ(xf::text_width_cached(&wide, text), INT_MAX);
  EXPECT_EQ(xf::saturate_width(-(5LL << 40)), INT_MIN);
}

}  // namespace
