#include "framework/sample_schedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(SampleSchedule, IntervalIsAtLeastOneMillisecond) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double option, used;
  };
  const Case cases[] = {{5.0, 5.0},      {0.5, 0.5},     {0.001, 0.001}, {0.0009, 0.001},
                        {1e-300, 0.001}, {1e300, 1e300}, {inf, inf}};
  for (const Case& c : cases) EXPECT_EQ(ov_sample_interval(c.option), c.used) << c.option;
  // The reason for the floor: a tiny interval added to a time changes nothing.
  EXPECT_GT(ov_next_sample(2.0, 2.0, ov_sample_interval(1e-300)), 2.0);
}

TEST(SampleSchedule, MissedSlotsAreNotMadeUp) {
  struct Case {
    double next, f, interval, expected;
  };
  const Case cases[] = {
      {0.5, 0.5, 0.5, 1.0},    // on time
      {0.5, 0.73, 0.5, 1.0},   // late within its slot: the grid is kept
      {0.5, 1.0, 0.5, 1.5},    // late by exactly one slot: one sample, next a slot on
      {5.0, 12.3, 5.0, 17.3},  // blocked past two slots: one sample, next an interval after it
      {1e300, 1e300, 1e300, 2e300},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(ov_next_sample(c.next, c.f, c.interval), c.expected)
        << "next " << c.next << " f " << c.f;
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(ov_next_sample(inf, 3.0, inf), inf);
}

TEST(SampleSchedule, ScreenshotWaitsForTheFirstFrameAtMostTenSeconds) {
  struct Case {
    double f;
    bool frame_drawn, due;
  };
  const Case cases[] = {
      {1.999, true, false},  {2.0, true, true},   {2.0, false, false},
      {9.999, false, false}, {10.0, false, true}, {0.0, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ov_screenshot_due(c.f, c.frame_drawn), c.due) << c.f << " drawn " << c.frame_drawn;
}

TEST(SampleSchedule, WaitIsUntilTheEarlierOfSampleAndScreenshot) {
  struct Case {
    bool logging, screenshot;
    double next;
    bool frame_drawn;
    double f, wait;
  };
  const Case cases[] = {
      {true, false, 5.0, false, 0.0, 5.0},
      {true, false, 5.0, false, 4.2, 0.8},
      {true, false, 1.0, false, 1.5, -0.5},  // overdue: no wait
      {false, true, 0.0, false, 0.0, 2.0},
      {false, true, 0.0, true, 1.25, 0.75},
      {true, true, 0.5, false, 0.0, 0.5},  // the sample comes first
      {true, true, 5.0, false, 0.0, 2.0},  // the screenshot comes first
      {true, true, 2.0, false, 1.5, 0.5},
      // Past two seconds without a frame: look again shortly, the log still on its grid.
      {false, true, 0.0, false, 3.0, kOvFramePoll},
      {true, true, 3.005, false, 3.0, 0.005},
      {false, true, 0.0, false, 9.995, 0.005},
  };
  for (const Case& c : cases) {
    OvSchedule schedule{c.logging, c.screenshot, c.next, c.frame_drawn};
    EXPECT_NEAR(ov_wait_seconds(schedule, c.f), c.wait, 1e-9)
        << "logging " << c.logging << " screenshot " << c.screenshot << " f " << c.f;
  }
}

TEST(SampleSchedule, TimeoutIsWholeMillisecondsPlusOneClampedAndSliced) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double seconds;
    bool have_pipe;
    int ms;
  };
  const Case cases[] = {
      {0.0, true, 0},
      {-1.0, true, 0},
      {std::nan(""), true, 0},
      {0.0004, true, 1},
      {0.5, true, 501},
      {0.5009, true, 501},
      {3600.0, true, 3600001},
      {2147483.0, true, 2147483001},
      {2147484.0, true, 2147483001},
      {1e300, true, 2147483001},
      {inf, true, 2147483001},
      // Without the pipe a stop is seen within one slice, even with --interval 3600.
      {3600.0, false, 100},
      {inf, false, 100},
      {0.05, false, 51},
      {0.0995, false, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ov_wait_timeout_ms(c.seconds, c.have_pipe), c.ms)
        << c.seconds << " pipe " << c.have_pipe;
}

}  // namespace
