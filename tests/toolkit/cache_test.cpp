// The font and colour caches on a headless display, including a display closed and reopened
// between two uses.
#include "toolkit/cache.h"

#include "tests/toolkit/display_fixture.h"

namespace {

using CacheTest = ToolkitDisplayTest;

TEST_F(CacheTest, font_cache_keeps_one_font_per_name_while_caching_is_on) {
  XFontStruct* fixed = xf::load_font_cached(dpy, "fixed");
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(xf::load_font_cached(dpy, "fixed"), fixed);
  EXPECT_EQ(xf::font_cache().at({dpy, "fixed"}), fixed);
  XFontStruct* helvetica = xf::load_font_cached(dpy, "helvetica");
  EXPECT_NE(helvetica, fixed);
  EXPECT_EQ(xf::load_font_cached(dpy, ""), nullptr);

  const std::string too_large = "-misc-fixed-medium-r-normal--2000-*";
  EXPECT_EQ(xf::load_font_cached(dpy, too_large), nullptr);
  EXPECT_EQ(xf::font_cache().count({dpy, too_large}), 0u) << "failures are not remembered";
  EXPECT_EQ(xf::font_cache().count({dpy, ""}), 0u);
}

TEST_F(CacheTest, font_cache_switched_off_loads_every_time_and_stores_nothing) {
  xf::no_cache() = 1;
  XFontStruct* first = xf::load_font_cached(dpy, "fixed");
  XFontStruct* second = xf::load_font_cached(dpy, "fixed");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->fid, second->fid);
  EXPECT_TRUE(xf::font_cache().empty());
}

TEST_F(CacheTest, closing_the_display_forgets_its_fonts) {
  XFontStruct* before = xf::load_font_cached(dpy, "fixed");
  ASSERT_NE(before, nullptr);
  const Font old_fid = before->fid;
  XCloseDisplay(dpy);
  EXPECT_TRUE(xf::font_cache().empty()) << "the display freed those fonts";

  dpy = XOpenDisplay(nullptr);
  XFontStruct* after = xf::load_font_cached(dpy, "fixed");
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after->fid, old_fid) << "a live font of the new display, not the freed one";
  EXPECT_GT(XTextWidth(after, "M", 1), 0);
}

TEST_F(CacheTest, colour_channels_are_masked_and_survive_a_reopened_display) {
  struct Case {
    int r, g, b;
    std::uint32_t pixel;
  } cases[] = {
      {0, 0, 0, 0x000000},       {255, 255, 255, 0xFFFFFF}, {13, 17, 23, 0x0D1117},
      {-1, 0, 0, 0xFF0000},      {256, 257, 511, 0x0001FF}, {-256, 300, -2, 0x002CFE},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      EXPECT_EQ(xf::alloc_color_cached(dpy, 0, c.r, c.g, c.b), c.pixel) << c.r << "," << c.g << "," << c.b;
      EXPECT_EQ(xf::alloc_color_cached(dpy, 0, c.r, c.g, c.b), c.pixel) << "from the cache";
    }
    XCloseDisplay(dpy);
    dpy = XOpenDisplay(nullptr);
  }
  xf::no_cache() = 1;
  EXPECT_EQ(xf::alloc_color_cached(dpy, 0, -1, -1, -1), 0xFFFFFFu);
}

}  // namespace
