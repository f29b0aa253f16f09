// Colour conversions and the named-colour table.
#include <gtest/gtest.h>

#include "winx11/x11_win32.h"

namespace {

// A pixel takes the top byte of each 16-bit component: 65535 gives 0xFF, 32768 gives 0x80 and 255
// gives 0. All three count although flags names only red. The query goes back by multiplying each
// byte by 257, so 0x12 becomes 18 * 257 = 4626.
TEST(Colours, AllocKeepsTheHighByteAndQuerySpreadsIt) {
  XColor c{};
  c.red = 65535;
  c.green = 32768;
  c.blue = 255;
  c.flags = DoRed;
  EXPECT_EQ(XAllocColor(nullptr, 1, &c), 1);
  EXPECT_EQ(c.pixel, 0xFF8000u);
  EXPECT_EQ(c.blue, 255) << "components are left alone";
  EXPECT_EQ(c.flags, DoRed);

  XColor q{};
  q.pixel = 0x123456;
  EXPECT_EQ(XQueryColor(nullptr, 1, &q), 1);
  EXPECT_EQ(q.red, 4626);
  EXPECT_EQ(q.green, 13364);
  EXPECT_EQ(q.blue, 22102);
  EXPECT_EQ(XAllocColor(nullptr, 1, nullptr), 0);
  EXPECT_EQ(XQueryColor(nullptr, 1, nullptr), 0);
}

// Lookup is exact: a capital, a leading space or a numeric form finds nothing. A miss still writes
// both structs, with pixel and components set to 0.
TEST(Colours, NamedColoursMatchExactly) {
  struct Case {
    const char* name;
    Status found;
    std::uint32_t pixel;
  };
  const std::vector<Case> cases = {
      {"grey", 1, 0x808080},   {"gray", 1, 0x808080},
      {"orange", 1, 0xFFA500}, {"white", 1, 0xFFFFFF},
      {"purple", 1, 0x800080}, {"Red", 0, 0},
      {" red", 0, 0},          {"#FF0000", 0, 0},
      {"rgb:ff/00/00", 0, 0},  {"", 0, 0},
      {nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    XColor screen{}, exact{};
    // Starting values that no case expects show that the call really wrote its results, on a miss
    // as well.
    screen.pixel = exact.pixel = 0x777777;
    screen.red = 99;
    screen.flags = 5;
    EXPECT_EQ(XAllocNamedColor(nullptr, 1, c.name, &screen, &exact), c.found);
    EXPECT_EQ(screen.pixel, c.pixel);
    EXPECT_EQ(exact.pixel, c.pixel);
    EXPECT_EQ(screen.red, ((c.pixel >> 16) & 0xFF) * 257);
    EXPECT_EQ(exact.blue, (c.pixel & 0xFF) * 257);
    EXPECT_EQ(screen.flags, 5) << "flags untouched";
  }
  // Either result may be left out by passing null.
  EXPECT_EQ(XAllocNamedColor(nullptr, 1, "red", nullptr, nullptr), 1);
}

}  // namespace
