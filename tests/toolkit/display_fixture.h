// A fresh headless display per test, with caching switched on.
#pragma once

#include <gtest/gtest.h>

#include "winx11/x11_win32.h"

class ToolkitDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Display* dpy = nullptr;
};
