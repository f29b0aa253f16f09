/*
 * Turns elapsed time into what is due and how long to sleep; ov_wait_seconds feeds
 * ov_wait_timeout_ms, and no state is kept.
 */
#include "framework/sample_schedule.h"

#include <algorithm>
#include <cmath>

double ov_sample_interval(double option_interval) {
  return std::max(option_interval, kOvMinInterval);
}

double ov_next_sample(double next, double f, double interval) {
  next += interval;
  // Due at 5, interval 5, run at 17: 10 has passed, so 22.
  if (f >= next) next = f + interval;
  return next;
}

bool ov_screenshot_due(double f, bool frame_drawn) {
  return f >= kOvScreenshotAt && (frame_drawn || f >= kOvFrameWaitLimit);
}

double ov_wait_seconds(const OvSchedule& schedule, double f) {
  double wait = HUGE_VAL;
  if (schedule.logging) wait = schedule.next - f;
  if (schedule.screenshot) {
    double until_shot = kOvScreenshotAt - f;
    if (until_shot <= 0) until_shot = std::min(kOvFramePoll, kOvFrameWaitLimit - f);
    wait = std::min(wait, until_shot);
  }
  return wait;
}

int ov_wait_timeout_ms(double seconds, bool have_pipe) {
  // Negated so that NaN also gives 0.
  if (!(seconds > 0)) return 0;
  seconds = std::min(seconds, kOvMaxWait);
  // The cap keeps this within int, at most 2147483001.
  int ms = int(seconds * 1000.0) + 1;
  return have_pipe ? ms : std::min(ms, kOvSliceMs);
}
