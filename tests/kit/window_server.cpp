/*
 * Reaches a window on the test's own X server from outside the program: xdotool finds it, a helper
 * asks it to close and xcb reads its pixels. The decimal id that find_window returns is what
 * request_close and server_image take, so a test calls it first.
 */
#include "tests/kit/window_server.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <thread>

ProgramOptions on_display(const std::string& display) {
  ProgramOptions options;
  options.env["DISPLAY"] = display;
  options.env["ORVANE_WINDOW_SYSTEM"] = std::nullopt;
  options.env["ORVANE_THEME"] = std::nullopt;
  options.env["ORVANE_RENDER_MODE"] = std::nullopt;
  return options;
}

ProgramRun WindowServer::tool(const std::vector<std::string>& argv) const {
  return run_program(argv, on_server());
}

std::string WindowServer::find_window() const {
  for (int tries = 0; tries < 100; ++tries) {
    ProgramRun found = tool({"xdotool", "search", "--onlyvisible", "--name", kTitle});
    // xdotool prints one id a line; the first is cut before its newline, which the digits-only
    // check in server_image would reject.
    if (found.status == 0 && !found.out.empty()) return found.out.substr(0, found.out.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

void WindowServer::request_close(const std::string& xid) const { tool({WM_DELETE_HELPER, xid}); }

RgbImage WindowServer::server_image(const std::string& xid, int x, int y, int width,
                                    int height) const {
  RgbImage image;
  // std::stoul throws on text without a leading number, so such an id ends here.
  if (xid.empty() || xid.find_first_not_of("0123456789") != std::string::npos) return image;
  xcb_connection_t* conn = xcb_connect(server.display().c_str(), nullptr);
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      conn,
      xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(std::stoul(xid)), int16_t(x),
                    int16_t(y), uint16_t(width), uint16_t(height), ~0u),
      nullptr);
  // Four bytes a pixel: a 10 by 5 area must give 200 bytes.
  if (reply && xcb_get_image_data_length(reply) == width * height * 4) {
    const uint8_t* words = xcb_get_image_data(reply);
    image.width = width;
    image.height = height;
    // The bytes of a pixel come as blue, green, red and padding, hence 2, 1, 0.
    for (int i = 0; i < width * height; ++i)
      image.rgb.insert(image.rgb.end(), {words[i * 4 + 2], words[i * 4 + 1], words[i * 4]});
  }
  std::free(reply);
  xcb_disconnect(conn);
  return image;
}
