/*
 * Selects the headless window system before the display is opened, and resets the platform's input
 * before and after a test so that one test's input does not reach the next.
 */
#include "tests/kit/headless_session.h"

#include <cstdlib>

#include "winx11/platform/headless.h"

void HeadlessSession::SetUp() {
  setenv("ORVANE_WINDOW_SYSTEM", "headless", 1);
  platform::headless_reset_input();
  platform::headless_set_tick(kTick);
  display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
}

void HeadlessSession::TearDown() {
  XCloseDisplay(display);
  platform::headless_reset_input();
}

std::vector<XEvent> HeadlessSession::drain() {
  std::vector<XEvent> events;
  // XPending is asked again after each event, so events that arrive meanwhile are taken too.
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    events.push_back(event);
  }
  return events;
}
