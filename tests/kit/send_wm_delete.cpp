// Sends a window the window manager's close request, as a window manager does when the user
// closes it: a WM_PROTOCOLS ClientMessage carrying WM_DELETE_WINDOW.
// Usage: send_wm_delete WINDOW-ID   (DISPLAY names the server)
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Waits for the server's reply. With only_if_exists 0 the server creates a name it does not know
// yet; no reply gives 0.
xcb_atom_t intern(xcb_connection_t* conn, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      conn, xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = reply ? reply->atom : 0;
  std::free(reply);
  return atom;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: send_wm_delete WINDOW-ID\n");
    return 2;
  }
  char* end = nullptr;
  // Base 0 takes decimal as well as hexadecimal: 0x1400003 and 20971523 name the same window.
  unsigned long window = std::strtoul(argv[1], &end, 0);
  if (!*argv[1] || *end || window == 0) {
    std::fprintf(stderr, "send_wm_delete: not a window id: %s\n", argv[1]);
    return 2;
  }
  xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
  // xcb_connect returns an object even on failure, so the error is asked for separately and the
  // object is still released.
  if (xcb_connection_has_error(conn)) {
    std::fprintf(stderr, "send_wm_delete: cannot connect to the X server\n");
    xcb_disconnect(conn);
    return 1;
  }
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(window);
  message.type = intern(conn, "WM_PROTOCOLS");
  message.data.data32[0] = intern(conn, "WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server sends the event to the client that created the window,
  // whatever events that client selected. The check waits for the server's answer, so the request
  // has been processed before the connection closes.
  xcb_generic_error_t* failed = xcb_request_check(
      conn, xcb_send_event_checked(conn, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                                   reinterpret_cast<const char*>(&message)));
  int status = failed ? 1 : 0;
  if (failed) std::fprintf(stderr, "send_wm_delete: no such window: %s\n", argv[1]);
  std::free(failed);
  xcb_disconnect(conn);
  return status;
}
