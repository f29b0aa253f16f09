/*
 * Checks the theme table kOvThemes directly and through ov_theme_find: the order and uniqueness of
 * names, sample colours and dark flags, and that no theme is active before one is chosen. That
 * last check reads process-wide state, so nothing run earlier in the process may activate a theme.
 */
#include "themes/themes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(Themes, LookupIsExactAndInTableOrder) {
  // Compares addresses: the lookup must return the table row itself, not a copy.
  ASSERT_EQ(ov_theme_find("nord"), &kOvThemes[6]);
  EXPECT_EQ(ov_theme_find("Nord"), nullptr);
  EXPECT_EQ(ov_theme_find(""), nullptr);
  EXPECT_STREQ(kOvThemes[0].name, "github-dark");
  EXPECT_STREQ(kOvThemes[kOvThemeCount - 1].name, "solarized-light");
  std::set<std::string> names;
  for (const OvTheme& t : kOvThemes) names.insert(t.name);
  // A set drops duplicates, so the sizes agree only when each name occurs once.
  EXPECT_EQ(names.size(), size_t{kOvThemeCount});
}

TEST(Themes, RowsCarryTheirColoursAndDarkFlags) {
  struct Case {
    const char* name;
    bool dark;
    OvRgb bg, fg, border, err, series7;
  } cases[] = {
      {"github-dark",
       true,
       {0x0d, 0x11, 0x17},
       {0xe6, 0xed, 0xf3},
       {0x30, 0x36, 0x3d},
       {0xf8, 0x51, 0x49},
       {0xf7, 0x78, 0xba}},
      {"solarized-dark",
       true,
       {0x00, 0x2b, 0x36},
       {0x93, 0xa1, 0xa1},
       {0x58, 0x6e, 0x75},
       {0xdc, 0x32, 0x2f},
       {0xd3, 0x36, 0x82}},
      {"github-light",
       false,
       {0xff, 0xff, 0xff},
       {0x1f, 0x23, 0x28},
       {0xd0, 0xd7, 0xde},
       {0xcf, 0x22, 0x2e},
       {0xbf, 0x39, 0x89}},
      {"solarized-light",
       false,
       {0xfd, 0xf6, 0xe3},
       {0x58, 0x6e, 0x75},
       {0x93, 0xa1, 0xa1},
       {0xdc, 0x32, 0x2f},
       {0xd3, 0x36, 0x82}},
  };
  auto same = [](OvRgb a, OvRgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  for (const Case& c : cases) {
    const OvTheme* t = ov_theme_find(c.name);
    // Stops here on a missing name, because the checks below dereference t.
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(t->dark, c.dark) << c.name;
    EXPECT_TRUE(same(t->bg, c.bg)) << c.name;
    EXPECT_TRUE(same(t->fg, c.fg)) << c.name;
    EXPECT_TRUE(same(t->border, c.border)) << c.name;
    EXPECT_TRUE(same(t->err, c.err)) << c.name;
    EXPECT_TRUE(same(t->series[7], c.series7)) << c.name;
  }
  int light = 0;
  for (const OvTheme& t : kOvThemes) light += !t.dark;
  // Counts over the whole table; the cases above spell out just two of the three light rows.
  EXPECT_EQ(light, 3);
}

TEST(Themes, NoThemeIsActiveAtStart) { EXPECT_EQ(ov_theme_active_ref(), nullptr); }

}  // namespace
