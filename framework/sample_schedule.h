// When the sampling thread samples, takes its screenshot and how long it waits in between.
// Pure arithmetic on times in seconds since the thread started, so every rule has a table.
#pragma once

// The screenshot is due this long after the thread started, once the first complete frame
// has been drawn; after kOvFrameWaitLimit it is taken whatever the window shows.
constexpr double kOvScreenshotAt = 2.0;
constexpr double kOvFrameWaitLimit = 10.0;
// How often the thread looks for the first frame once the screenshot time has passed.
constexpr double kOvFramePoll = 0.01;
// An interval below a millisecond would vanish when added to a time (f + 1e-300 == f) and the
// thread would write samples as fast as it can.
constexpr double kOvMinInterval = 0.001;
// The longest single wait: its milliseconds still fit a poll timeout.
constexpr double kOvMaxWait = 2147483.0;
// Without a wake-up pipe a stop is noticed only between waits, so waits are cut this short.
constexpr int kOvSliceMs = 100;

struct OvSchedule {
  bool logging = false;
  bool screenshot = false;
  double next = 0.0;         // time of the next sample
  bool frame_drawn = false;  // the window has drawn a complete frame
};

// The interval the thread samples at: the option's, but at least kOvMinInterval.
double ov_sample_interval(double option_interval);

// The next sample time after a sample at `f` that was due at `next`: one interval on, or one
// interval after `f` when the thread fell behind by a whole slot. Missed slots are not made up.
double ov_next_sample(double next, double f, double interval);

// Whether the screenshot is due at `f`.
bool ov_screenshot_due(double f, bool frame_drawn);

// Seconds from `f` until the next thing to do: the next sample or the screenshot time, or the
// next look for the first frame. Zero or less: due now.
double ov_wait_seconds(const OvSchedule& schedule, double f);

// The poll timeout for a wait of `seconds`: 0 when nothing is left, else whole milliseconds
// plus one, so the wait never ends just before its time. A wait is cut to kOvMaxWait, and to
// kOvSliceMs when there is no pipe to wake the thread.
int ov_wait_timeout_ms(double seconds, bool have_pipe);
