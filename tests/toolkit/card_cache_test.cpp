// The card cache: one render per distinct card, the count and byte rules that empty it, and keys
// that stay equal to themselves.
#include "toolkit/card_cache.h"

#include <gtest/gtest.h>

#include <limits>

#include "toolkit/cache.h"

namespace {

// The low byte of n goes to red and the next to green, so n = 1025 (0x401) gives {1, 4, 0}. Values
// from 0 to 65535 therefore give different cards.
xf::CardSpec small(int n) {
  xf::CardSpec s;
  s.w = 3;
  s.h = 3;
  s.top = {n & 255, (n >> 8) & 255, 0};  // distinct cards by their colour
  return s;
}

// The card cache and the no_cache switch are shared by the whole process. Each test starts with an
// empty cache, which the exact entry and byte counts below rely on, and the switch is put back
// afterwards so that a test may change it freely.
class CardCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xf::card_cache() = xf::CardCache{};
    saved_no_cache_ = xf::no_cache();
  }
  void TearDown() override {
    xf::card_cache() = xf::CardCache{};
    xf::no_cache() = saved_no_cache_;
  }
  int saved_no_cache_ = -1;
};

TEST_F(CardCacheTest, IdenticalSpecsRenderOnce) {
  const xf::CachedCard* first = xf::cached_card(small(1));
  const xf::CachedCard* again = xf::cached_card(small(1));
  // Equal pointers mean that the second call returned the stored entry rather than a new render.
  EXPECT_EQ(first, again);
  EXPECT_EQ(xf::card_cache().entries.size(), 1u);
  EXPECT_EQ(first->width, 7);
  EXPECT_EQ(first->pad, 2);
  // The side is 3 plus a pad of 2 on both sides, 7 in all, at 4 bytes a pixel: 196 bytes.
  EXPECT_EQ(xf::card_cache().pixel_bytes, 7u * 7 * 4);
}

TEST_F(CardCacheTest, MoreThan1024EntriesEmptyItBeforeTheNextInsertion) {
  for (int no_cache : {0, 1}) {  // ORVANE_NO_CACHE leaves the card cache alone
    SCOPED_TRACE(no_cache);
    xf::card_cache() = xf::CardCache{};
    xf::no_cache() = no_cache;
    // The count is checked before a card is added. With 1024 held the 1025th still goes in; only
    // the next new card finds more than 1024 and empties the cache first.
    for (int n = 0; n < 1025; ++n) ASSERT_NE(xf::cached_card(small(n)), nullptr);
    EXPECT_EQ(xf::card_cache().entries.size(), 1025u);
    xf::cached_card(small(7));  // a hit inserts nothing
    EXPECT_EQ(xf::card_cache().entries.size(), 1025u);
    xf::cached_card(small(1025));
    EXPECT_EQ(xf::card_cache().entries.size(), 1u);
    // The byte total must start again with the entries; otherwise it would still include the cards
    // thrown away.
    EXPECT_EQ(xf::card_cache().pixel_bytes, 7u * 7 * 4);
  }
}

TEST_F(CardCacheTest, PixelsBeyondTheByteBudgetEmptyItBeforeTheNextInsertion) {
  xf::CardSpec big;
  big.w = big.h = 1996;  // 2000 x 2000 words: 16 000 000 bytes, four fit in 64 MiB
  const std::size_t bytes = 2000u * 2000 * 4;
  // These two guards tie the counts below to the budget: if the constant changes, they fail first
  // and show that the card size needs choosing again.
  ASSERT_LE(4 * bytes, xf::kCardCacheBytes);
  ASSERT_GT(5 * bytes, xf::kCardCacheBytes);
  for (int n = 0; n < 4; ++n) {
    big.top = {n, 0, 0};
    xf::cached_card(big);
  }
  EXPECT_EQ(xf::card_cache().entries.size(), 4u);
  EXPECT_EQ(xf::card_cache().pixel_bytes, 4 * bytes);
  big.top = {4, 0, 0};
  // The incoming card counts toward the budget: 64 000 000 bytes are held and still fit, but a
  // fifth card would make 80 000 000, so the four go before it is stored.
  xf::cached_card(big);
  EXPECT_EQ(xf::card_cache().entries.size(), 1u);
  EXPECT_EQ(xf::card_cache().pixel_bytes, bytes);
}

TEST_F(CardCacheTest, AShadowedCardKeepsItsVisibleBoxAndSolidMiddle) {
  // Shadow offset 6 and blur 16: it reaches 7 pixels sideways, 1 above and 13 below the card,
  // inside a pad of 24.
  xf::CardSpec s;
  s.w = 130;
  s.h = 34;
  s.radius = 8;
  s.border_width = 1;
  s.shadow_dy = 6;
  s.shadow_blur = 16;
  s.shadow_alpha = 0.45;
  const xf::CachedCard* card = xf::cached_card(s);
  // The box is in image coordinates, where the card starts at the pad, and its upper ends are
  // exclusive. The shadow's reach of 7 is shifted by the offset: 7 - 6 = 1 above, 7 + 6 = 13
  // below.
  EXPECT_EQ(card->box_x0, 24 - 7);
  EXPECT_EQ(card->box_x1, 24 + 130 + 7);
  EXPECT_EQ(card->box_y0, 24 - 1);
  EXPECT_EQ(card->box_y1, 24 + 34 + 13);
  EXPECT_EQ(card->solid_x0, 24);
  EXPECT_EQ(card->solid_x1, 24 + 130);
  // Counted rather than checked one by one, so a wrong box gives one failure with a total instead
  // of thousands.
  int outside = 0, translucent_solid = 0;
  for (int j = 0; j < card->height; ++j)
    for (int i = 0; i < card->width; ++i) {
      const std::uint32_t alpha = card->pixels[std::size_t(j) * card->width + i] >> 24;
      const bool in_box =
          i >= card->box_x0 && i < card->box_x1 && j >= card->box_y0 && j < card->box_y1;
      const bool in_solid =
          i >= card->solid_x0 && i < card->solid_x1 && j >= card->solid_y0 && j < card->solid_y1;
      outside += !in_box && alpha != 0;
      translucent_solid += in_solid && alpha != 255;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(translucent_solid, 0);
  // An empty solid box would pass the count above, so at least 18 of the 34 rows must be solid.
  EXPECT_GT(card->solid_y1 - card->solid_y0, 34 / 2);
}

TEST_F(CardCacheTest, DeclinedCardsAreNotCached) {
  xf::CardSpec huge;
  huge.w = huge.h = 30000;
  EXPECT_EQ(xf::cached_card(huge), nullptr);
  EXPECT_TRUE(xf::card_cache().entries.empty());
}

// NaN is unequal to itself, so a key holding it raw would never be found again and every call
// would add an entry. Zero has the opposite trouble: -0.0 equals 0.0 but has other bits, which a
// hash may tell apart.
TEST_F(CardCacheTest, OpacitiesThatDrawTheSameMakeOneKey) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double a, b;
  } cases[] = {{"-0.0 and 0.0", -0.0, 0.0},
               {"NaN and NaN", nan, nan},
               {"NaN and 0", nan, 0.0},
               {"negative and 0", -0.3, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xf::CardSpec a = small(1), b = small(1);
    a.shadow_alpha = c.a;
    b.shadow_alpha = c.b;
    const xf::CardKey ka = xf::card_key(a), kb = xf::card_key(b);
    EXPECT_TRUE(ka == kb);
    EXPECT_EQ(xf::CardKeyHash{}(ka), xf::CardKeyHash{}(kb));
    xf::card_cache() = xf::CardCache{};
    EXPECT_EQ(xf::cached_card(a), xf::cached_card(b));
    EXPECT_EQ(xf::card_cache().entries.size(), 1u);
  }
}

// Each spec differs from the base in one field. A field left out of the key would let two
// different cards share one picture. The top colour is covered by the tests above that count
// small(n) cards.
TEST_F(CardCacheTest, EveryFieldTellsKeysApart) {
  const xf::CardKey base = xf::card_key(small(1));
  std::vector<xf::CardSpec> changed(10, small(1));
  changed[0].w = 4;
  changed[1].h = 4;
  changed[2].radius = 1;
  changed[3].border_width = 1;
  changed[4].shadow_dy = 1;
  changed[5].shadow_blur = 1;
  changed[6].shadow_alpha = 0.5;
  changed[7].bottom.g = 9;
  changed[8].border.b = 9;
  changed[9].backdrop.r = 9;
  for (std::size_t i = 0; i < changed.size(); ++i)
    EXPECT_FALSE(xf::card_key(changed[i]) == base) << i;
}

}  // namespace
