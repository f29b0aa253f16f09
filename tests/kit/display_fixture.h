// A fresh display per test and small pixmaps to draw on, read back as text grids; and the same on
// the headless display for the toolkit's tests, with its process-wide records at their initial
// state around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "winx11/x11_win32.h"

constexpr std::uint32_t kWhite = 0x00FFFFFF;

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A width x height pixmap with every word set to fill.
  Pixmap canvas(int width, int height, std::uint32_t fill = kWhite);
  std::uint32_t pixel(Drawable d, int x, int y);
  // Every word of the drawable, row by row, as XGetImage returns them.
  std::vector<std::uint32_t> words(Drawable d, int width, int height);
  // One string per row: '#' where the pixel differs from kWhite, '.' where it is kWhite.
  std::vector<std::string> grid(Drawable d, int width, int height);
  // A GC of its own, freed with the display.
  GC make_gc(std::uint32_t foreground = 0);

  Display* dpy = nullptr;
};

// The headless display (whatever DISPLAY says), the caches on, the flat look unless a test
// applies the design, and the design, the card cache and the drawing records reset before and
// after each test.
class ToolkitTest : public DisplayTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  static void reset();
};
