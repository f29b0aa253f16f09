/*
 * Selects the headless window system before XOpenDisplay and zeroes no_cache on both sides of each
 * test.
 */
#include "tests/toolkit/display_fixture.h"

#include <stdlib.h>

#include "toolkit/cache.h"

void ToolkitDisplayTest::SetUp() {
  setenv("ORVANE_WINDOW_SYSTEM", "headless", 1);
  xf::no_cache() = 0;
  dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
}

void ToolkitDisplayTest::TearDown() {
  XCloseDisplay(dpy);
  xf::no_cache() = 0;
}
