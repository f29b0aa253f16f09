/*
 * Opens two connections to one private server: display goes through the layer under test, probe
 * straight through xcb. wait_for and settle both take events off display's queue, so what one has
 * taken the other no longer sees.
 */
#include "tests/kit/xvfb_session.h"

#include <chrono>
#include <cstdlib>
#include <thread>

void XvfbSession::SetUp() {
  ASSERT_FALSE(server.display().empty()) << server.error();
  // XOpenDisplay(nullptr) reads DISPLAY from this process's environment, so it must be set first.
  setenv("DISPLAY", server.display().c_str(), 1);
  unsetenv("ORVANE_WINDOW_SYSTEM");
  display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  probe = xcb_connect(server.display().c_str(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(probe), 0);
}

// Runs even when an assertion stopped SetUp early, so either connection may still be null.
void XvfbSession::TearDown() {
  if (display) XCloseDisplay(display);
  if (probe) xcb_disconnect(probe);
}

Window XvfbSession::open_window(const char* title, int width, int height) {
  Window w = XCreateSimpleWindow(display, 1, 30, 40, width, height, 0, 0, 0x00204060);
  XStoreName(display, w, title);
  XSelectInput(display, w, ExposureMask | StructureNotifyMask);
  Atom close = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, w, &close, 1);
  XMapWindow(display, w);
  return w;
}

ProgramRun XvfbSession::tool(std::vector<std::string> argv) {
  ProgramOptions options;
  options.env["DISPLAY"] = server.display();
  return run_program(argv, options);
}

xcb_window_t XvfbSession::server_window(const char* title) {
  ProgramRun found = tool({"xdotool", "search", "--name", title});
  // strtoul stops at the newline, so the first of several ids counts; no match gives 0.
  return static_cast<xcb_window_t>(std::strtoul(found.out.c_str(), nullptr, 10));
}

bool XvfbSession::wait_for(int type, XEvent& event) {
  for (int i = 0; i < 200; ++i) {
    // Takes out an event of this type only; the others stay queued for a later call.
    if (XCheckTypedEvent(display, type, &event)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::vector<XEvent> XvfbSession::settle() {
  std::vector<XEvent> events;
  for (int quiet = 0; quiet < 15; ++quiet) {
    while (XPending(display) > 0) {
      XEvent e;
      XNextEvent(display, &e);
      events.push_back(e);
      // Starts the count again, so the loop ends only after about 150 ms without an event.
      quiet = 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return events;
}
