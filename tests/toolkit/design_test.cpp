/*
 * Checks the shared design record and the values derived from it. ov_apply_design copies a theme's
 * fields into the record behind design_ref, and rounded_active, design_pad and radius_for are then
 * compared with fixed numbers. Because the record and ORVANE_ROUNDED outlive a single test, SetUp
 * resets both first.
 */
#include "toolkit/design.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

class DesignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xf::design_ref() = xf::Design{};
    unsetenv("ORVANE_ROUNDED");
  }
  void TearDown() override { unsetenv("ORVANE_ROUNDED"); }
};

TEST_F(DesignTest, NoThemeLeavesTheInitialRecord) {
  ov_apply_design(nullptr);
  // A reference, not a copy, so the checks after the second theme see the values it wrote.
  const xf::Design& d = xf::design_ref();
  EXPECT_FALSE(d.applied);
  EXPECT_EQ(d.shadow_alpha, 0.45);
  EXPECT_EQ(d.backdrop.r, 13);
  EXPECT_EQ(d.backdrop.g, 17);
  EXPECT_EQ(d.backdrop.b, 23);
  EXPECT_FALSE(xf::rounded_active());
  EXPECT_EQ(xf::design_pad(), 14);
}

TEST_F(DesignTest, ThemeSetsShadowAndBackdrop) {
  ov_apply_design(ov_theme_find("github-light"));
  const xf::Design& d = xf::design_ref();
  EXPECT_TRUE(d.applied);
  EXPECT_EQ(d.shadow_alpha, 0.18);
  EXPECT_EQ(d.backdrop.r, 255);
  EXPECT_EQ(d.backdrop.b, 255);
  EXPECT_TRUE(xf::rounded_active());
  EXPECT_EQ(xf::design_pad(), 14);

  ov_apply_design(ov_theme_find("nord"));  // a later call overwrites the theme's fields
  EXPECT_EQ(d.shadow_alpha, 0.45);
  EXPECT_EQ(d.backdrop.r, 0x2e);
}

// Only the exact strings "0" and "off" switch rounding off; other case, a trailing space or an
// empty value leaves it on.
TEST_F(DesignTest, RoundedSwitchReadsTheEnvironmentEachTime) {
  struct Case {
    const char* value;
    bool applies;
  } cases[] = {{"0", false},    {"off", false}, {"OFF", true}, {"no", true},
               {"false", true}, {"0 ", true},   {"", true}};
  for (const Case& c : cases) {
    xf::design_ref() = xf::Design{};
    setenv("ORVANE_ROUNDED", c.value, 1);
    ov_apply_design(ov_theme_find("dracula"));
    EXPECT_EQ(xf::design_ref().applied, c.applies) << '"' << c.value << '"';
    EXPECT_EQ(xf::rounded_active(), c.applies) << '"' << c.value << '"';
  }
  xf::design_ref().applied = true;
  setenv("ORVANE_ROUNDED", "off", 1);
  EXPECT_FALSE(xf::rounded_active());
  unsetenv("ORVANE_ROUNDED");
  EXPECT_TRUE(xf::rounded_active());
}

// A side of 300 wide or 90 high moves the radius from 8 to 18, and half the short side caps it:
// 595 x 28 gives 14.
TEST_F(DesignTest, RadiusFor) {
  struct Case {
    int w, h, min, radius;
  } cases[] = {
      {130, 32, 0, 8}, {720, 316, 0, 18}, {595, 28, 13, 14}, {0, 50, 0, 0},  {400, 400, 60, 44},
      {299, 89, 0, 8}, {299, 90, 0, 18},  {300, 89, 0, 18},  {10, 10, 0, 5}, {-4, 10, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(xf::radius_for(c.w, c.h, c.min), c.radius) << c.w << "x" << c.h << " min " << c.min;
}

TEST_F(DesignTest, PadFollowsTheBaseRadiusWithinBounds) {
  xf::design_ref().base_radius = 100;
  EXPECT_EQ(xf::design_pad(), 36);
  xf::design_ref().base_radius = -5;
  EXPECT_EQ(xf::design_pad(), 0);
}

}  // namespace
