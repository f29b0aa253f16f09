// The font, text-width and colour caches on a headless display, including a display closed and
// reopened between two uses; the cases that need a fresh process run the cache probe.
#include "toolkit/cache.h"

#include <climits>

#include "tests/kit/display_fixture.h"
#include "tests/kit/run_program.h"

namespace {

using CacheTest = ToolkitTest;

// A font record the windowing layer does not know, which it measures as count x width; changing
// the width afterwards shows whether a width came from the cache.
XFontStruct fake_font(Font fid, int width) {
  XFontStruct font{};
  font.fid = fid;
  font.max_bounds.width = width;
  return font;
}

TEST_F(CacheTest, FontCacheKeepsOneFontPerNameWhileCachingIsOn) {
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

TEST_F(CacheTest, FontCacheSwitchedOffLoadsEveryTimeAndStoresNothing) {
  xf::no_cache() = 1;
  XFontStruct* first = xf::load_font_cached(dpy, "fixed");
  XFontStruct* second = xf::load_font_cached(dpy, "fixed");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->fid, second->fid);
  EXPECT_TRUE(xf::font_cache().empty());
}

TEST_F(CacheTest, ClosingTheDisplayForgetsItsFonts) {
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

TEST_F(CacheTest, WidthsAreKeptPerFontIdAndText) {
  XFontStruct narrow = fake_font(0x7FFFFF00, 2), wide = fake_font(0x7FFFFF01, 3);
  EXPECT_EQ(xf::text_width_cached(&narrow, "same"), 8);
  EXPECT_EQ(xf::text_width_cached(&wide, "same"), 12) << "another font id, another entry";
  narrow.max_bounds.width = wide.max_bounds.width = 10;
  EXPECT_EQ(xf::text_width_cached(&narrow, "same"), 8);
  EXPECT_EQ(xf::text_width_cached(&wide, "same"), 12);
  EXPECT_EQ(xf::text_width_cached(&narrow, "sam"), 30) << "another text, another entry";
  EXPECT_EQ(xf::text_width_cached(&narrow, std::string("same\0", 5)), 50);

  xf::no_cache() = 1;
  EXPECT_EQ(xf::text_width_cached(&narrow, "same"), 40) << "switched off, every width is measured";
}

TEST_F(CacheTest, NullFontCountsEightPixelsAByte) {
  EXPECT_EQ(xf::text_width_cached(nullptr, ""), 0);
  EXPECT_EQ(xf::text_width_cached(nullptr, "abc"), 24);
  EXPECT_EQ(xf::text_width_cached(nullptr, "\xC3\xA9"), 16) << "bytes, not characters";
}

TEST_F(CacheTest, WidthsPastTheIntRangeSaturate) {
  const std::string quarter_gib(std::size_t(1) << 28, 'x');  // 8 pixels a byte make 2^31
  EXPECT_EQ(xf::text_width_cached(nullptr, quarter_gib), INT_MAX);
  XFontStruct font = fake_font(0x7FFFFF02, 1000);
  EXPECT_EQ(xf::text_width_cached(&font, std::string(3000000, 'x')), INT_MAX);
}

TEST_F(CacheTest, WidthsOfARealFontMatchTheLayerAcrossAReopenedDisplay) {
  XFontStruct* font = xf::load_font_cached(dpy, "fixed");
  ASSERT_NE(font, nullptr);
  const int width = xf::text_width_cached(font, "Scan");
  EXPECT_EQ(width, XTextWidth(font, "Scan", 4));
  EXPECT_GT(width, 0);
  XCloseDisplay(dpy);

  dpy = XOpenDisplay(nullptr);
  font = xf::load_font_cached(dpy, "fixed");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(xf::text_width_cached(font, "Scan"), width);
  EXPECT_EQ(xf::text_width_cached(font, "Scan"), XTextWidth(font, "Scan", 4));
}

TEST_F(CacheTest, ColourChannelsAreMaskedAndSurviveAReopenedDisplay) {
  struct Case {
    int r, g, b;
    std::uint32_t pixel;
  } cases[] = {
      {0, 0, 0, 0x000000},  {255, 255, 255, 0xFFFFFF}, {13, 17, 23, 0x0D1117},
      {-1, 0, 0, 0xFF0000}, {256, 257, 511, 0x0001FF}, {-256, 300, -2, 0x002CFE},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      EXPECT_EQ(xf::alloc_color_cached(dpy, 0, c.r, c.g, c.b), c.pixel)
          << c.r << "," << c.g << "," << c.b;
      EXPECT_EQ(xf::alloc_color_cached(dpy, 0, c.r, c.g, c.b), c.pixel) << "from the cache";
    }
    XCloseDisplay(dpy);
    dpy = XOpenDisplay(nullptr);
  }
  xf::no_cache() = 1;
  EXPECT_EQ(xf::alloc_color_cached(dpy, 0, -1, -1, -1), 0xFFFFFFu);
}

// The switch is decided by the first cache operation and never read again.
TEST(CacheSwitch, ReadOnceAtFirstUse) {
  struct Case {
    std::optional<std::string> at_start;  // ORVANE_NO_CACHE as the process starts
    std::optional<std::string> before_first_use;
    const char* expected;
  } cases[] = {
      {std::nullopt, std::nullopt, "on on"}, {"1", std::nullopt, "off off"},
      {"on", std::nullopt, "off off"},       {"ON", std::nullopt, "on on"},
      {"yes", std::nullopt, "on on"},        {"0", std::nullopt, "on on"},
      {"", std::nullopt, "on on"},           {"1 ", std::nullopt, "on on"},
      {std::nullopt, "on", "off off"},       {"1", "0", "on on"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {CACHE_PROBE, "switch"};
    if (c.before_first_use) argv.push_back(*c.before_first_use);
    ProgramOptions options;
    options.env["ORVANE_NO_CACHE"] = c.at_start;
    options.env["ORVANE_WINDOW_SYSTEM"] = "headless";
    ProgramRun run = run_program(argv, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(c.expected) + "\n")
        << c.at_start.value_or("(unset)") << " then " << c.before_first_use.value_or("(as is)");
  }
}

// Both bounds empty the whole cache before storing the new width; a fresh process starts empty.
TEST(WidthCacheBounds, ClearedJustPast8192EntriesAndAt8MibOfKeys) {
  struct Case {
    const char* which;
    const char* expected;
  } cases[] = {
      // hit at 8192 entries, hit at 8193, measured again after the clear, the new entry kept
      {"width-entries", "2 2 6 18\n"},
      // hit under the budget, a 9 MiB text measured but not stored, hit, measured again after
      // the clear, the 9 MiB text measured again
      {"width-bytes", "1048576 18874368 1048576 2097152 37748736\n"},
  };
  for (const Case& c : cases) {
    ProgramRun run = run_program({CACHE_PROBE, c.which});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.expected) << c.which;
  }
}

}  // namespace
