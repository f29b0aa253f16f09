/*
 * Puts a plain window on the screen over a connection of its own, and waits for the server both
 * after mapping and after destroying it, so that the effect has happened when the constructor or
 * destructor returns.
 */
#include "tests/kit/cover_window.h"

#include <cstdint>
#include <cstdlib>

namespace {

// An answer of the server: every request before it has been carried out.
void round_trip(xcb_connection_t* conn) {
  std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
}

}  // namespace

CoverWindow::CoverWindow(const std::string& display, int x, int y, int width, int height) {
  conn_ = xcb_connect(display.c_str(), nullptr);
  // xcb_connect returns a connection object even on failure, and that object must be disconnected
  // too.
  if (xcb_connection_has_error(conn_)) {
    xcb_disconnect(conn_);
    conn_ = nullptr;
    return;
  }
  window_ = xcb_generate_id(conn_);
  // The values must stand in the order of their mask bits, back pixel before override-redirect.
  const uint32_t values[] = {0xFFFFFF, 1};  // white; no window manager moves it
  xcb_create_window(conn_, XCB_COPY_FROM_PARENT, window_,
                    xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root, int16_t(x),
                    int16_t(y), uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(conn_, window_);
  round_trip(conn_);
}

CoverWindow::~CoverWindow() {
  if (!conn_) return;
  xcb_destroy_window(conn_, window_);
  round_trip(conn_);
  xcb_disconnect(conn_);
}
