// Cards put on headless pixmaps: blended over what is there, clipped to the drawable, declined
// where the caller must draw flat.
#include "toolkit/card_draw.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "tests/kit/card_reference.h"
#include "tests/kit/display_fixture.h"
#include "toolkit/card_cache.h"
#include "toolkit/design.h"
#include "winx11/x11_internal.h"

namespace {

const Srgb kTop{90, 140, 200}, kBottom{60, 100, 170}, kBorder{20, 30, 60};

// Pairs each draw with a reference: draw() runs the code under test, expected_card() builds the
// spec that card_reference composes in a separate calculation. Both depend on the current design
// record, so a test that alters the design does so before calling either.
class CardDrawTest : public ToolkitTest {
 protected:
  // The card draw_card builds from the design record for a w x h rectangle.
  xf::Card expected_card(int w, int h, int radius, double shadow_scale) {
    const xf::Design& d = xf::design_ref();
    xf::Card s;
    s.w = w;
    s.h = h;
    // Taken as given: a caller that draws with too large a radius must pass the cut value here.
    s.radius = radius;
    s.border_width = d.card_border;
    s.shadow_dy = d.shadow_dy;
    s.shadow_blur = d.shadow_blur;
    s.shadow_alpha = shadow_scale * d.shadow_alpha;
    s.top = kTop;
    s.bottom = kBottom;
    s.border = kBorder;
    s.backdrop = d.backdrop;
    return s;
  }

  // Takes corners, not sizes: x from 50 to 180 is a card 130 wide. The result tells whether the
  // card was handled; false leaves the caller to draw flat.
  bool draw(Drawable p, int x0, int y0, int x1, int y1, int radius, double shadow_scale) {
    return xf::draw_card(dpy, p, nullptr, x0, y0, x1, y1, radius, kTop, kBottom, kBorder,
                         shadow_scale, nullptr);
  }
};

TEST_F(CardDrawTest, CardIsBlendedOverWhiteWithItsShadowBelow) {
  Pixmap p = canvas(200, 120);
  ASSERT_TRUE(draw(p, 50, 30, 180, 64, 8, 1.0));
  const xf::Card s = expected_card(130, 34, 8, 1.0);
  const int pad = card_reference::pad(s);
  // The image starts a pad's width outside the card, hence 50 - pad and 30 - pad. Comparing the
  // whole canvas also catches stray pixels far from the card.
  EXPECT_EQ(words(p, 200, 120), card_reference::composed(s, 50 - pad, 30 - pad, 200, 120, kWhite));
  EXPECT_EQ(pixel(p, 115, 30 - 3), kWhite);        // nothing above the card
  EXPECT_LT(pixel(p, 115, 64 + 4) & 0xFF, 0xFFu);  // shadow below it
  // Inside, the gradient's colour for card row 17 of 34: (90, 140, 200) toward (60, 100, 170).
  const double t = 17 / 33.0;
  // Canvas row 47 is card row 47 - 30 = 17. With t = 17/33 the colour is (74.5, 119.4, 184.5),
  // rounded to (75, 119, 185).
  EXPECT_EQ(pixel(p, 115, 47), std::uint32_t(std::lround(90 - 30 * t)) << 16 |
                                   std::uint32_t(std::lround(140 - 40 * t)) << 8 |
                                   std::uint32_t(std::lround(200 - 30 * t)));
}

TEST_F(CardDrawTest, CardsAreClippedToTheDrawable) {
  struct Case {
    const char* name;
    int x0, y0, x1, y1;
  } cases[] = {{"off the left and top", -20, -10, 60, 40},
               {"off the right and bottom", 70, 60, 150, 130},
               {"larger than the drawable", -30, -30, 130, 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixmap p = canvas(100, 80);
    ASSERT_TRUE(draw(p, c.x0, c.y0, c.x1, c.y1, 8, 0.5));
    const xf::Card s = expected_card(c.x1 - c.x0, c.y1 - c.y0, 8, 0.5);
    const int pad = card_reference::pad(s);
    // Every word is compared, so a clipped row that ran on into the next one would show up as well
    // as a missing one.
    EXPECT_EQ(words(p, 100, 80),
              card_reference::composed(s, c.x0 - pad, c.y0 - pad, 100, 80, kWhite));
  }
}

TEST_F(CardDrawTest, CardOffTheDrawableIsCachedAndDrawsNothing) {
  Pixmap p = canvas(40, 40);
  // True although nothing is visible: a card wholly outside counts as drawn, so the caller has no
  // flat drawing to do.
  EXPECT_TRUE(draw(p, 500, 500, 560, 530, 8, 1.0));
  EXPECT_TRUE(draw(p, INT_MAX - 10, 0, INT_MAX, 20, 4, 1.0));  // x0 - pad + width in 64 bits
  // The cards measure 60 x 30 and 10 x 20, so each gets an entry of its own.
  EXPECT_EQ(xf::card_cache().entries.size(), 2u);
  EXPECT_EQ(words(p, 40, 40), std::vector<std::uint32_t>(40 * 40, kWhite));
}

TEST_F(CardDrawTest, SmallDegenerateOrOversizedRectanglesAreDeclined) {
  struct Case {
    const char* name;
    int x0, y0, x1, y1;
  } cases[] = {{"2 wide", 10, 10, 12, 30},
               {"2 high", 10, 10, 40, 12},
               {"reversed", 40, 30, 10, 10},
               {"30000 square", 0, 0, 30000, 30000},
               {"INT_MIN to INT_MAX", INT_MIN, 0, INT_MAX, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixmap p = canvas(50, 50);
    EXPECT_FALSE(draw(p, c.x0, c.y0, c.x1, c.y1, 8, 1.0));
    EXPECT_EQ(words(p, 50, 50), std::vector<std::uint32_t>(50 * 50, kWhite));
  }
  // Declined rectangles leave no entry behind, not even the large one whose corners are in order.
  EXPECT_TRUE(xf::card_cache().entries.empty());
}

TEST_F(CardDrawTest, ADisplayThatIsNotTrueColourDrawsNothing) {
  Pixmap p = canvas(50, 50);
  dpy->visual.c_class = 3;  // PseudoColor
  EXPECT_FALSE(draw(p, 5, 5, 45, 35, 8, 1.0));
  // Put back at once, so that only the draw above sees the changed class.
  dpy->visual.c_class = TrueColor;
  EXPECT_EQ(words(p, 50, 50), std::vector<std::uint32_t>(50 * 50, kWhite));
}

TEST_F(CardDrawTest, UnknownDrawableIsDeclinedAfterTheLookup) {
  EXPECT_FALSE(draw(999, 5, 5, 45, 35, 8, 1.0));
  // The card is already in the cache when the drawable turns out to be unknown: a failed draw can
  // still add an entry.
  EXPECT_EQ(xf::card_cache().entries.size(), 1u);
}

TEST_F(CardDrawTest, RadiusAndShadowComeFromTheCallAndTheDesign) {
  xf::Design& d = xf::design_ref();
  d.card_border = 2;
  d.shadow_dy = 3;
  d.shadow_blur = 5;
  d.shadow_alpha = 0.18;
  Pixmap p = canvas(100, 60);
  // Half the smaller side of the 80 x 30 card is 15, so 99 becomes 15. The opacity is the call's
  // scale times the design's: 2.0 * 0.18 = 0.36.
  ASSERT_TRUE(draw(p, 10, 10, 90, 40, 99, 2.0));  // radius cut to 15
  const xf::Card s = expected_card(80, 30, 15, 2.0);
  const int pad = card_reference::pad(s);
  EXPECT_EQ(words(p, 100, 60), card_reference::composed(s, 10 - pad, 10 - pad, 100, 60, kWhite));
}

TEST_F(CardDrawTest, EachPixelBlendsWithThePixelUnderIt) {
  // A patterned canvas, drawn on twice: the second draw comes from the cache and blends over
  // the first.
  const int width = 150, height = 80;
  Pixmap p = canvas(width, height);
  std::vector<std::uint32_t> under(std::size_t(width) * height);
  winx11::DrawableImpl* record = winx11::find_drawable(p);
  // Fills the pixmap's words directly and keeps the same values in under, the model that the loops
  // below work on. The multiplier scatters neighbouring values, so blending with the wrong pixel
  // is noticed; the mask keeps 24 colour bits.
  for (std::size_t n = 0; n < under.size(); ++n)
    record->bits[n] = under[n] = std::uint32_t(n * 2654435761u) & 0xFFFFFF;
  ASSERT_TRUE(draw(p, 10, 10, 140, 44, 8, 1.0));
  ASSERT_TRUE(draw(p, 10, 10, 140, 44, 8, 1.0));
  EXPECT_EQ(xf::card_cache().entries.size(), 1u);
  const xf::Card s = expected_card(130, 34, 8, 1.0);
  const int pad = card_reference::pad(s);
  // One round for each draw. px refers into under, so the second round blends over the result of
  // the first, just as the second draw did.
  for (int round = 0; round < 2; ++round)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Turns a canvas position into an image position: the card's corner at (10, 10) lies at
        // (pad, pad) in the image. Positions outside the image keep their pattern.
        const int i = x - 10 + pad, j = y - 10 + pad;
        std::uint32_t& px = under[std::size_t(y) * width + x];
        if (i >= 0 && j >= 0 && i < s.w + 2 * pad && j < s.h + 2 * pad)
          px = card_reference::over(card_reference::alpha_pixel(s, i, j), px);
      }
  EXPECT_EQ(words(p, width, height), under);
}

}  // namespace
