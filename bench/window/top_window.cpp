/*
 * Learns the id and size of a window that another client makes, from the events the root window
 * reports. The watch must be constructed before that client creates its window, since earlier
 * events are not delivered. Events that arrive before mapped() is called wait in the connection's
 * queue.
 */
#include "top_window.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

TopWindowWatch::TopWindowWatch(const std::string& display) {
  conn_ = xcb_connect(display.c_str(), nullptr);
  if (int failed = xcb_connection_has_error(conn_)) {
    error_ = "cannot connect to " + display + " (xcb error " + std::to_string(failed) + ")";
    return;
  }
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
  std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // The check waits for the server's answer, so the selection is in force when the constructor
  // returns.
  if (xcb_generic_error_t* refused = xcb_request_check(
          conn_, xcb_change_window_attributes_checked(conn_, root, XCB_CW_EVENT_MASK, &mask))) {
    std::free(refused);
    error_ = "cannot watch the root window of " + display;
  }
}

TopWindowWatch::~TopWindowWatch() { xcb_disconnect(conn_); }

xcb_window_t TopWindowWatch::mapped(std::chrono::steady_clock::time_point deadline, int& width,
                                    int& height) {
  xcb_window_t created = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    xcb_generic_event_t* event = xcb_poll_for_event(conn_);
    if (!event) {
      if (xcb_connection_has_error(conn_)) return 0;
      usleep(100);  // a tenth of a millisecond: well below the figures' resolution
      continue;
    }
    // Drops the top bit, which marks events made by a SendEvent request.
    std::uint8_t type = event->response_type & 0x7F;
    // Later windows are ignored. The size is stored already here, so it can be set even when the
    // result is 0.
    if (type == XCB_CREATE_NOTIFY && created == 0) {
      auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
      created = create->window;
      width = create->width;
      height = create->height;
    } else if (type == XCB_MAP_NOTIFY && created != 0 &&
               reinterpret_cast<xcb_map_notify_event_t*>(event)->window == created) {
      std::free(event);
      return created;
    }
    std::free(event);
  }
  return 0;
}
