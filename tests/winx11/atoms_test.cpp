// Atom numbering is process-wide, so this suite runs in its own executable and one test.
#include <gtest/gtest.h>

#include <cstring>

#include "winx11/x11_win32.h"

namespace {

TEST(Atoms, NumberedFromHundredInOrderOfFirstUse) {
  EXPECT_EQ(XInternAtom(nullptr, "WM_DELETE_WINDOW", True), None);  // asking uses up no number
  EXPECT_EQ(XInternAtom(nullptr, "WM_DELETE_WINDOW", False), 100u);
  EXPECT_EQ(XInternAtom(nullptr, "WM_PROTOCOLS", False), 101u);
  EXPECT_EQ(XInternAtom(nullptr, "WM_DELETE_WINDOW", True), 100u);
  EXPECT_EQ(XInternAtom(nullptr, "WM_DELETE_WINDOW", False), 100u);
  EXPECT_EQ(XInternAtom(nullptr, nullptr, False), None);
  EXPECT_EQ(XInternAtom(nullptr, "", False), 102u);

  char* name = XGetAtomName(nullptr, 100);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "WM_DELETE_WINDOW");
  XFree(name);
  EXPECT_EQ(XGetAtomName(nullptr, 103), nullptr);
  EXPECT_EQ(XGetAtomName(nullptr, 1), nullptr);  // no predefined atoms

  // Atoms survive closing the display.
  setenv("ORVANE_WINDOW_SYSTEM", "headless", 1);
  XCloseDisplay(XOpenDisplay(nullptr));
  EXPECT_EQ(XInternAtom(nullptr, "WM_PROTOCOLS", True), 101u);
}

}  // namespace
