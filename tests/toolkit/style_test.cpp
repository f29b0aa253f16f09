// Adding styles (pixels, colours, font fallbacks) and resolving them by name.
#include "toolkit/style.h"

#include "tests/kit/display_fixture.h"
#include "toolkit/cache.h"
#include "toolkit/window_look.h"

namespace {

constexpr const char* kTooLarge = "-misc-fixed-medium-r-normal--2000-*";  // no font is made

using StyleTest = ToolkitTest;

// The display is half of the font cache's key, so it must be set before a style is added.
SStyle_Manager manager_on(Display* dpy) {
  SStyle_Manager styles;
  styles.display = dpy;
  return styles;
}

TEST_F(StyleTest, AddedStyleCarriesMaskedPixelsItsColoursAndTheCachedFont) {
  SStyle_Manager styles = manager_on(dpy);
  // The border channels are out of range on purpose. Masking with 0xFF turns -1 into 255, 256 into
  // 0 and 300 into 44, which gives 0xFF002C.
  styles.add_style_ex("default", {225, 225, 225}, {120, 120, 120}, {-1, 256, 300}, {20, 20, 20}, 6,
                      1, xf::kInterfaceFont);
  ASSERT_EQ(styles.items.size(), 1u);
  const SStyle& s = styles.items[0];
  EXPECT_EQ(s.bg_pixel, 0xE1E1E1u);
  EXPECT_EQ(s.active_pixel, 0x787878u);
  EXPECT_EQ(s.border_pixel, 0xFF002Cu) << "channels are masked, not clamped";
  EXPECT_EQ(s.text_pixel, 0x141414u);
  EXPECT_EQ(s.border_color.r, -1) << "the colours stay as given";
  EXPECT_EQ(s.border_color.b, 300);
  EXPECT_EQ(s.bg_color.g, 225);
  EXPECT_TRUE(s.valid);
  EXPECT_EQ(s.radius, 6);
  EXPECT_EQ(s.line_width, 1);
  EXPECT_EQ(s.name, "default");
  ASSERT_NE(s.font, nullptr);
  // at() throws for a missing key, so this also proves that the font was stored under this display
  // and the requested name.
  EXPECT_EQ(s.font, xf::font_cache().at({dpy, xf::kInterfaceFont}));
}

// The order is the requested name, then fixed, then helvetica. An empty name is not tried and does
// not appear in the message.
TEST_F(StyleTest, FontFallsBackToFixedThenHelveticaThenReportsAndAddsNothing) {
  struct Case {
    const char* font_name;
    std::vector<const char*> failing;  // names that do not load on this display
    const char* chosen;                // null: no style added
    const char* output;
  } cases[] = {
      {"", {}, "fixed", ""},
      {kTooLarge, {}, "fixed", ""},
      {kTooLarge, {"fixed"}, "helvetica", ""},
      {xf::kInterfaceFont,
       {xf::kInterfaceFont, "fixed", "helvetica"},
       nullptr,
       "Failed to load any font (tried: -misc-fixed-medium-r-normal--13-*, fixed, helvetica)\n"},
      {"", {"fixed", "helvetica"}, nullptr, "Failed to load any font (tried: fixed, helvetica)\n"},
  };
  for (const Case& c : cases) {
    // Removes the nulls planted by the previous case, which would make working fonts fail here.
    xf::font_cache().clear();
    // A stored null is what the cache answers for the name, so it stands for a font that fails.
    for (const char* name : c.failing) xf::font_cache()[{dpy, name}] = nullptr;
    SStyle_Manager styles = manager_on(dpy);
    testing::internal::CaptureStdout();
    styles.add_style_ex("s", {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, 0, 1, c.font_name);
    // The message may still sit in the stdio buffer, so it is flushed before the captured text is
    // read.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << '"' << c.font_name << '"';
    if (!c.chosen) {
      EXPECT_TRUE(styles.items.empty()) << '"' << c.font_name << '"';
      continue;
    }
    ASSERT_EQ(styles.items.size(), 1u) << '"' << c.font_name << '"';
    EXPECT_NE(styles.items[0].font, nullptr);
    // operator[] would insert a null for a name that was never loaded; the non-null check just
    // above keeps that from passing as a match.
    XFontStruct* chosen = xf::font_cache()[{dpy, c.chosen}];
    EXPECT_EQ(styles.items[0].font, chosen) << '"' << c.font_name << '"';
  }
}

// The radius serves as a tag that tells which item was returned, even when two share a name.
SStyle named(const char* name, int radius) {
  SStyle s;
  s.name = name;
  s.radius = radius;
  s.valid = true;
  return s;
}

TEST(StyleResolve, ExactNameFirstThenTheCurrentStyleRepairingCurrent) {
  SStyle_Manager styles;
  styles.items = {named("default", 1), named("dark", 2), named("default", 3)};
  EXPECT_EQ(styles.resolve("dark").radius, 2);
  EXPECT_EQ(styles.resolve("default").radius, 1) << "the first of equal names wins";
  EXPECT_EQ(styles.resolve("Dark").radius, 1) << "names compare case-sensitively";

  styles.current = 1;
  EXPECT_EQ(styles.resolve("nothing").radius, 2);
  EXPECT_EQ(styles.resolve("").radius, 2);
  EXPECT_EQ(styles.resolve("default").radius, 1) << "a name beats the current style";

  // With three items, 3 is the first index past the end. Each bad index makes resolve fall back to
  // item 0 and store 0 in current.
  for (int out_of_range : {5, 3, -1}) {
    styles.current = out_of_range;
    EXPECT_EQ(styles.resolve("").radius, 1) << out_of_range;
    EXPECT_EQ(styles.current, 0) << out_of_range;
  }
}

// With no items there is no index to fall back to, so resolve returns a style marked invalid and
// leaves current at 4.
TEST(StyleResolve, EmptyManagerGivesTheDefaultStyle) {
  SStyle_Manager styles;
  styles.current = 4;
  for (const char* name : {"", "default"}) {
    SStyle s = styles.resolve(name);
    EXPECT_FALSE(s.valid);
    EXPECT_EQ(s.line_width, 1);
    EXPECT_EQ(s.font, nullptr);
    EXPECT_EQ(s.bg_pixel, 0u);
    EXPECT_TRUE(s.name.empty());
  }
  EXPECT_EQ(styles.current, 4) << "nothing to repair";
}

}  // namespace
