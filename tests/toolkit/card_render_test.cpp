// The card images against the rules written out in card_reference, and the limits that keep
// out-of-range specs from wrapping, spilling or allocating without bound.
#include "toolkit/card_render.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "tests/kit/card_reference.h"

namespace {

using xf::CardSpec;

// The four colours differ, so a pixel shows whether it came from the gradient, the border or the
// backdrop. Tests change single fields of the result.
CardSpec plain(int w, int h, int radius) {
  CardSpec s;
  s.w = w;
  s.h = h;
  s.radius = radius;
  s.border_width = 1;
  s.top = {200, 180, 160};
  s.bottom = {100, 120, 140};
  s.border = {20, 40, 60};
  s.backdrop = {13, 17, 23};
  return s;
}

// This shadow needs a pad of 6 + 16 + 2 = 24 around the card, where a plain card has 2; the fixed
// coordinates below build on these two pads.
CardSpec shadowed(int w, int h, int radius) {
  CardSpec s = plain(w, h, radius);
  s.shadow_dy = 6;
  s.shadow_blur = 16;
  s.shadow_alpha = 0.45;
  return s;
}

// Pixels are stored row by row. at() checks no bounds, so i and j must lie inside the image, and
// an empty image has no valid position.
struct Image {
  std::vector<std::uint32_t> px;
  int width = 0, height = 0;
  std::uint32_t at(int i, int j) const { return px[std::size_t(j) * width + i]; }
};

// The form with alpha in the top byte, meant to be blended over something else.
Image rgba(const CardSpec& s) {
  Image im;
  im.px = xf::render_card_rgba(s, im.width, im.height);
  return im;
}

// The same card already laid over its backdrop colour; the top byte of its words is 0.
Image opaque(const CardSpec& s) {
  Image im;
  im.px = xf::render_card(s, im.width, im.height);
  return im;
}

TEST(CardRender, ImageIsTheCardInsideItsPad) {
  struct Case {
    CardSpec spec;
    int width, height;
  } cases[] = {
      {plain(40, 30, 8), 44, 34},
      {shadowed(40, 30, 8), 88, 78},
  };
  // The pad counts on both sides: 40 + 2 * 2 = 44 for the plain card, 40 + 2 * 24 = 88 for the
  // shadowed one.
  for (const Case& c : cases) {
    Image im = rgba(c.spec);
    EXPECT_EQ(im.width, c.width);
    EXPECT_EQ(im.height, c.height);
    EXPECT_EQ(im.px.size(), std::size_t(c.width) * c.height);
  }
}

// The cases vary what the rules depend on: odd and even sides, a thick border, a full disc, a
// shadow moved upward without blur, and a single row. Both output forms are compared with the
// reference pixel by pixel.
TEST(CardRender, EveryPixelFollowsTheDistanceRules) {
  CardSpec odd = shadowed(41, 31, 9);
  odd.border_width = 3;
  CardSpec flat_top = plain(7, 1, 3);  // one row: no gradient, radius cut to 0
  CardSpec thin_band = shadowed(130, 34, 8);
  thin_band.shadow_dy = -4;
  thin_band.shadow_blur = 0;
  const CardSpec cases[] = {plain(40, 30, 8),     shadowed(40, 30, 8), odd,     plain(20, 20, 10),
                            shadowed(130, 34, 8), thin_band,           flat_top};
  for (const CardSpec& s : cases) {
    SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " r" << s.radius);
    // The reference gets the spec with its limits applied. The 7 x 1 card shows why: its radius of
    // 3 becomes 0, half of 1 rounded down.
    CardSpec in_range = xf::normalised(s);
    Image a = rgba(s), o = opaque(s);
    ASSERT_EQ(a.width, s.w + 2 * card_reference::pad(s));
    int wrong_alpha = 0, wrong_opaque = 0;
    for (int j = 0; j < a.height; ++j)
      for (int i = 0; i < a.width; ++i) {
        wrong_alpha += a.at(i, j) != card_reference::alpha_pixel(in_range, i, j);
        wrong_opaque += o.at(i, j) != card_reference::opaque_pixel(in_range, i, j);
      }
    EXPECT_EQ(wrong_alpha, 0);
    EXPECT_EQ(wrong_opaque, 0);
  }
}

TEST(CardRender, MarginsAreTransparentAndTheInteriorOpaqueAtTheRowColour) {
  const CardSpec s = shadowed(40, 30, 8);
  Image im = rgba(s);
  // The outermost ring must be 0 in every byte, not just in alpha: the pad leaves room beyond the
  // shadow's last pixel.
  for (int i = 0; i < im.width; ++i) {
    EXPECT_EQ(im.at(i, 0), 0u) << i;
    EXPECT_EQ(im.at(i, im.height - 1), 0u) << i;
  }
  for (int j = 0; j < im.height; ++j) EXPECT_EQ(im.at(0, j), 0u) << j;
  // Card row y has colour top + (bottom - top) * y / 29, rounded; the pad is 24.
  for (int y = 2; y < 28; ++y) {
    // Rows next to the top and bottom edges are left out because the outline mixes into them. For
    // y = 14, t = 14/29 gives (152, 151, 150).
    const double t = y / 29.0;
    const std::uint32_t r = std::lround(200 - 100 * t), g = std::lround(180 - 60 * t),
                        b = std::lround(160 - 20 * t);
    EXPECT_EQ(im.at(24 + 20, 24 + y), 0xFF000000u | r << 16 | g << 8 | b) << y;
  }
}

TEST(CardRender, OutlineBandMeetsTheBorderColourHalfwayOnTheEdgePixel) {
  // The top edge pixel's centre lies 0.5 inside: k = (d + 1) / 1 = 0.5 with a band of 1.
  CardSpec s = plain(40, 30, 8);
  // One fill colour keeps the gradient out of the sum, and a black border means that mixing half
  // of it in simply halves the fill.
  s.top = s.bottom = {200, 100, 50};
  s.border = {0, 0, 0};
  Image im = rgba(s);
  EXPECT_EQ(im.at(2 + 20, 2), 0xFF643219u);       // (100, 50, 25) after rounding
  EXPECT_EQ(im.at(2 + 20, 2 + 29), 0xFF643219u);  // bottom edge alike
  EXPECT_EQ(im.at(2 + 20, 2 + 1), 0xFFC86432u);   // one row in: the fill
}

TEST(CardRender, CardsAreMirrorSymmetric) {
  CardSpec even = shadowed(40, 30, 8), odd = shadowed(41, 31, 7);
  CardSpec level = plain(41, 31, 7);
  level.bottom = level.top;
  for (const CardSpec& s : {even, odd, level}) {
    Image im = rgba(s);
    for (int j = 0; j < im.height; ++j)
      for (int i = 0; i < im.width / 2; ++i)
        ASSERT_EQ(im.at(i, j), im.at(im.width - 1 - i, j)) << s.w << " " << i << "," << j;
  }
  Image im = rgba(level);  // no shadow and one colour: top and bottom mirror too
  for (int j = 0; j < im.height / 2; ++j)
    for (int i = 0; i < im.width; ++i)
      ASSERT_EQ(im.at(i, j), im.at(i, im.height - 1 - j)) << i << "," << j;
}

TEST(CardRender, ShadowLiesBelowTheCard) {
  Image im = rgba(shadowed(40, 30, 8));
  const int mid = 24 + 20;
  // Moved down by 6, this shadow reaches just 1 pixel above the card but 13 below, so 3 above is
  // clear and 4 below is not.
  EXPECT_EQ(im.at(mid, 24 - 3), 0u);                  // above: nothing
  EXPECT_GT(im.at(mid, 24 + 30 + 4) >> 24, 0u);       // below: shadow
  EXPECT_EQ(im.at(mid, 24 + 30 + 4) & 0xFFFFFF, 0u);  // and black
}

TEST(CardRender, RadiusBeyondHalfTheSmallerSideIsCut) {
  // Half of 20 is 10, so a radius of 500 must give the same disc as 10.
  Image disc = rgba(plain(20, 20, 10)), cut = rgba(plain(20, 20, 500));
  EXPECT_EQ(disc.px, cut.px);
  EXPECT_EQ(disc.at(2, 2), 0u);  // the corner pixel is outside the disc
  EXPECT_EQ(rgba(plain(20, 20, 0)).at(2, 2) >> 24, 255u);
}

// Each out-of-range spec is paired with the in-range spec it must match in size and in every
// pixel, so the limits are stated without spelling out any picture.
TEST(CardRender, OutOfRangeMeasuresCountAsTheirLimits) {
  struct Case {
    const char* name;
    CardSpec given, same_as;
  };
  CardSpec neg_w = plain(-5, 10, 2), zero_w = plain(0, 10, 2);
  CardSpec neg_blur = shadowed(30, 20, 4), zero_blur = shadowed(30, 20, 4);
  neg_blur.shadow_blur = -40;
  zero_blur.shadow_blur = 0;
  CardSpec neg_border = plain(30, 20, 4), no_border = plain(30, 20, 4);
  neg_border.border_width = -3;
  no_border.border_width = 0;
  CardSpec neg_radius = plain(30, 20, -9), square = plain(30, 20, 0);
  CardSpec strong = shadowed(30, 20, 4), full = shadowed(30, 20, 4);
  strong.shadow_alpha = 5.0;  // a shadow scale of 11 at the dark opacity
  full.shadow_alpha = 1.0;
  CardSpec nan_shadow = shadowed(30, 20, 4), no_shadow = shadowed(30, 20, 4);
  // NaN fails every comparison, so a plain check against 0 and 1 could let it through; it has to
  // count as no shadow.
  nan_shadow.shadow_alpha = std::numeric_limits<double>::quiet_NaN();
  no_shadow.shadow_alpha = 0;
  const Case cases[] = {
      {"negative width", neg_w, zero_w},          {"negative blur", neg_blur, zero_blur},
      {"negative border", neg_border, no_border}, {"negative radius", neg_radius, square},
      {"opacity above 1", strong, full},          {"NaN opacity", nan_shadow, no_shadow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image given = rgba(c.given), same_as = rgba(c.same_as);
    EXPECT_EQ(given.width, same_as.width);
    EXPECT_EQ(given.height, same_as.height);
    EXPECT_EQ(given.px, same_as.px);
  }
  // Pins the pad itself: offset 6 plus 2, with the blur counted as 0. Adding the raw -40 would
  // make the pad negative.
  EXPECT_EQ(rgba(neg_blur).width, 30 + 2 * (6 + 2));
}

TEST(CardRender, ChannelsOutside0255AreClampedWhenPacked) {
  CardSpec s = plain(30, 20, 4);
  s.top = s.bottom = {300, -20, 1000};
  s.border = {-500, 999, 128};
  s.backdrop = {-50, 400, 7};
  Image a = rgba(s), o = opaque(s);
  // Fill (300, -20, 1000) is packed as (255, 0, 255). The opaque form gives the same colour
  // without the alpha byte.
  EXPECT_EQ(a.at(15, 12), 0xFFFF00FFu);
  EXPECT_EQ(o.at(15, 12), 0x00FF00FFu);
  EXPECT_EQ(o.at(0, 0), 0x0000FF07u);  // the backdrop outside the card
  // The top edge pixel mixes fill and border half and half: (-100, 490, 564) before packing.
  EXPECT_EQ(a.at(2 + 15, 2), 0xFF00FFFFu);
}

TEST(CardRender, OversizedOrOverflowingCardsAreDeclined) {
  struct Case {
    const char* name;
    CardSpec spec;
    bool rendered;
  };
  // The limit applies to the image with its pad: 16380 + 4 = 16384 is still rendered, one more is
  // not.
  CardSpec wide = plain(16380, 1, 0), wider = plain(16381, 1, 0);
  // The second card has sides of 4098 and 4099, well within the width limit, but 16 797 702
  // pixels, over 16 Mi = 16 777 216, so the area rule alone declines it.
  CardSpec huge = plain(30000, 30000, 8), many = plain(4094, 4095, 8);
  CardSpec far_shadow = shadowed(40, 30, 8), long_blur = shadowed(40, 30, 8);
  // The magnitude of INT_MIN does not fit an int, so working out the pad must not negate it as
  // one.
  far_shadow.shadow_dy = INT_MIN;
  long_blur.shadow_blur = INT_MAX;
  const Case cases[] = {{"16384 wide", wide, true},
                        {"16385 wide", wider, false},
                        {"30000 x 30000", huge, false},
                        {"over 16 Mi pixels", many, false},
                        {"offset INT_MIN", far_shadow, false},
                        {"blur INT_MAX", long_blur, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at -1 reveals a declined call that leaves the sizes unset: size_t(-1) times itself
    // wraps to 1, which does not match an empty image's 0.
    int width = -1, height = -1;
    std::vector<std::uint32_t> px = xf::render_card_rgba(c.spec, width, height);
    EXPECT_EQ(!px.empty(), c.rendered);
    EXPECT_EQ(px.size(), std::size_t(width) * std::size_t(height));
    std::vector<std::uint32_t> o = xf::render_card(c.spec, width, height);
    EXPECT_EQ(!o.empty(), c.rendered);
  }
}

}  // namespace
