// Headless pixmaps for the toolkit's pixel tests, with the design, the card cache and the
// drawing records back at their initial state around each test.
#pragma once

#include <stdlib.h>

#include "tests/winx11/display_fixture.h"
#include "toolkit/card_cache.h"
#include "toolkit/design.h"
#include "toolkit/drawing.h"

class ToolkitPixelTest : public DisplayTest {
 protected:
  void SetUp() override {
    setenv("ORVANE_WINDOW_SYSTEM", "headless", 1);
    unsetenv("ORVANE_ROUNDED");
    DisplayTest::SetUp();
    reset();
  }
  void TearDown() override {
    reset();
    DisplayTest::TearDown();
  }

 private:
  static void reset() {
    xf::design_ref() = xf::Design{};
    xf::card_cache() = xf::CardCache{};
    xf::rounded_fill_rect() = xf::RoundedFill{};
    xf::shell_rounded_flag() = false;
  }
};
