// The layer's display on the headless window system with a fixed clock, and the queue read
// empty: the fixture of the in-process window tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "winx11/x11_win32.h"

class HeadlessSession : public ::testing::Test {
 public:
  static constexpr std::uint32_t kTick = 4242;  // every event's time

 protected:
  void SetUp() override;
  void TearDown() override;

  // Every queued event, after the window system's messages have been delivered.
  std::vector<XEvent> drain();

  Display* display = nullptr;
};
