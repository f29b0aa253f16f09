// End to end on a real X server: a private Xvfb, the x11 window system, input from xdotool.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/kit/silent_server.h"
#include "tests/kit/xvfb_session.h"
#include "winx11/platform/window_system.h"
#include "winx11/x11_internal.h"
#include "winx11/x11_win32.h"

namespace {

class X11Backend : public XvfbSession, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    if (!GetParam())
      setenv("ORVANE_X11_NO_SHM", "1", 1);
    else
      unsetenv("ORVANE_X11_NO_SHM");
    XvfbSession::SetUp();
  }

  // Pixels of the window on the server that differ from its pixel store.
  int differing_pixels(Window w, xcb_window_t xid) {
    winx11::DrawableImpl* record = winx11::find_drawable(w);
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(probe,
                            xcb_get_image(probe, XCB_IMAGE_FORMAT_Z_PIXMAP, xid, 0, 0,
                                          static_cast<uint16_t>(record->width),
                                          static_cast<uint16_t>(record->height), ~0u),
                            nullptr);
    if (!image) return -1;
    const uint32_t* seen = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
    int differing = 0;
    for (int i = 0; i < record->width * record->height; ++i)
      if ((seen[i] & 0x00FFFFFF) != record->bits[i]) ++differing;
    std::free(image);
    return differing;
  }

  // Another client's window over the whole of ours, on the server once this returns.
  xcb_window_t map_cover() {
    xcb_window_t cover = xcb_generate_id(probe);
    uint32_t white = 0xFFFFFF;
    xcb_create_window(probe, XCB_COPY_FROM_PARENT, cover,
                      xcb_setup_roots_iterator(xcb_get_setup(probe)).data->root, 0, 0, 400, 400, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL,
                      &white);
    xcb_map_window(probe, cover);
    round_trip();
    return cover;
  }
  void unmap_cover(xcb_window_t cover) {
    xcb_unmap_window(probe, cover);
    round_trip();
  }
  void round_trip() {
    std::free(xcb_get_input_focus_reply(probe, xcb_get_input_focus(probe), nullptr));
  }
};

// Writes into the pixel store without any drawing call, so the tests see whether the layer finds
// the change by itself. Nothing is clipped: the rectangle must lie inside the store's current
// size.
void fill(Window w, int x0, int y0, int width, int height, uint32_t pixel) {
  winx11::DrawableImpl* record = winx11::find_drawable(w);
  for (int y = y0; y < y0 + height; ++y)
    for (int x = x0; x < x0 + width; ++x) record->bits[y * record->width + x] = pixel;
}

TEST_P(X11Backend, ServerShowsThePixelStoreThroughFlushResizeAndExposure) {
  Window w = open_window("winx11 pixels");
  XEvent event;
  ASSERT_TRUE(wait_for(Expose, event));
  EXPECT_EQ(event.xexpose.width, 120);
  xcb_window_t xid = server_window("winx11 pixels");
  ASSERT_NE(xid, 0u);
  for (int y = 0; y < 80; ++y)  // a pattern that differs in every row and column
    for (int x = 0; x < 120; ++x)
      winx11::find_drawable(w)->bits[y * 120 + x] = uint32_t(x * 2) << 16 | uint32_t(y * 3);
  XFlush(display);
  EXPECT_EQ(differing_pixels(w, xid), 0);

  fill(w, 50, 30, 7, 5, 0x00FFEE00);  // a small change goes out as a small band
  XFlush(display);
  EXPECT_EQ(differing_pixels(w, xid), 0);

  ASSERT_EQ(XResizeWindow(display, w, 200, 150), 1);
  ASSERT_TRUE(wait_for(ConfigureNotify, event));
  EXPECT_EQ(event.xconfigure.width, 200);
  fill(w, 150, 100, 40, 40, 0x0000AA00);
  settle();
  XFlush(display);
  EXPECT_EQ(differing_pixels(w, xid), 0);

  // Another client covers the window and goes away again: the exposure repaints the store.
  xcb_window_t cover = map_cover();
  EXPECT_GT(differing_pixels(w, xid), 0);
  unmap_cover(cover);
  ASSERT_TRUE(wait_for(Expose, event));
  settle();
  EXPECT_EQ(differing_pixels(w, xid), 0);
}

// Inside a frame the server keeps the last whole picture, through the frame's own flushes and
// an exposure (another client covering the window and going away); the end shows the new one.
TEST_P(X11Backend, TheServerShowsFramesWholeOnly) {
  Window w = open_window("winx11 frames");
  XEvent event;
  ASSERT_TRUE(wait_for(Expose, event));
  xcb_window_t xid = server_window("winx11 frames");
  ASSERT_NE(xid, 0u);
  settle();
  XFlush(display);
  ASSERT_EQ(differing_pixels(w, xid), 0);

  ov_win32_begin_frame(display, w);
  fill(w, 0, 0, 120, 40, 0x00CC0000);  // the frame's first half
  XFlush(display);
  EXPECT_EQ(differing_pixels(w, xid), 120 * 40);
  unmap_cover(map_cover());
  ASSERT_TRUE(wait_for(Expose, event));
  EXPECT_GT(differing_pixels(w, xid), 120 * 40) << "the half frame must not be repainted";
  fill(w, 0, 40, 120, 40, 0x0000CC00);
  ov_win32_end_frame(display, w);
  EXPECT_EQ(differing_pixels(w, xid), 0);
}

// A worker thread's message wakes the event wait of the window's thread.
TEST_P(X11Backend, AClientMessageFromAnotherThreadEndsTheEventWait) {
  Window w = open_window("winx11 wake");
  settle();
  XEvent note{};
  note.xclient.type = ClientMessage;
  note.xclient.message_type = XInternAtom(display, "WORK_DONE", False);
  note.xclient.format = 32;
  std::thread worker([&] { XSendEvent(display, w, False, NoEventMask, &note); });
  XEvent event;
  XNextEvent(display, &event);
  worker.join();
  EXPECT_EQ(event.type, ClientMessage);
  EXPECT_EQ(event.xclient.message_type, note.xclient.message_type);
  EXPECT_EQ(event.xclient.send_event, True);
}

TEST_P(X11Backend, PointerAndKeyboardArriveAsXEvents) {
  Window w = open_window("winx11 input");
  XEvent event;
  ASSERT_TRUE(wait_for(Expose, event));
  std::string xid = std::to_string(server_window("winx11 input"));
  ASSERT_NE(xid, "0");
  settle();
  ASSERT_EQ(tool({"xdotool", "mousemove", "--sync", "--window", xid, "10", "12"}).status, 0);
  ASSERT_EQ(tool({"xdotool", "click", "1"}).status, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // not a double click
  ASSERT_EQ(tool({"xdotool", "click", "3", "click", "4", "click", "5"}).status, 0);
  ASSERT_EQ(tool({"xdotool", "click", "--repeat", "2", "--delay", "100", "1"}).status,
            0);  // double click
  ASSERT_EQ(tool({"xdotool", "type", "aB!"}).status, 0);
  ASSERT_EQ(tool({"xdotool", "key", "Return", "KP_Enter", "F5", "Left"}).status, 0);
  std::vector<XEvent> events = settle();

  std::vector<XEvent> motions, buttons, presses;
  for (const XEvent& e : events) {
    if (e.xany.window != w) continue;
    if (e.type == MotionNotify) motions.push_back(e);
    if (e.type == ButtonPress || e.type == ButtonRelease) buttons.push_back(e);
    if (e.type == KeyPress) presses.push_back(e);
  }
  ASSERT_FALSE(motions.empty());
  EXPECT_EQ(motions.back().xmotion.x, 10);
  EXPECT_EQ(motions.back().xmotion.y, 12);
  EXPECT_EQ(motions.back().xmotion.x_root, 40);
  EXPECT_EQ(motions.back().xmotion.y_root, 52);

  const struct {
    int type;
    unsigned button, state;
  } clicks[] = {{ButtonPress, 1, Button1Mask}, {ButtonRelease, 1, 0}, {ButtonPress, 3, Button3Mask},
                {ButtonRelease, 3, 0},         {ButtonPress, 4, 0},   {ButtonRelease, 4, 0},
                {ButtonPress, 5, 0},           {ButtonRelease, 5, 0}, {ButtonPress, 1, Button1Mask},
                {ButtonRelease, 1, 0},         {ButtonRelease, 1, 0}};  // the second press is the
                                                                        // double click
  ASSERT_EQ(buttons.size(), 11u);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(buttons[i].type, clicks[i].type) << i;
    EXPECT_EQ(buttons[i].xbutton.button, clicks[i].button) << i;
    EXPECT_EQ(buttons[i].xbutton.state, clicks[i].state) << i;
    EXPECT_EQ(buttons[i].xbutton.x, 10) << i;
  }

  const struct {
    KeySym keysym;
    const char* text;
    unsigned shift;
  } keys[] = {{'a', "a", 0},          {XK_Shift_L, "", ShiftMask},
              {'B', "B", ShiftMask},  {XK_Shift_L, "", ShiftMask},
              {'1', "!", ShiftMask},  {XK_Return, "\r", 0},
              {XK_KP_Enter, "\r", 0}, {XK_F1 + 4, "", 0},
              {XK_Left, "", 0}};
  ASSERT_EQ(presses.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    char text[8];
    KeySym keysym = 0;
    int n = XLookupString(&presses[i].xkey, text, sizeof text, &keysym, nullptr);
    EXPECT_EQ(keysym, keys[i].keysym) << i;
    EXPECT_EQ(std::string(text, n), keys[i].text) << i;
    EXPECT_EQ(presses[i].xkey.state & ShiftMask, keys[i].shift) << i;
  }
}

TEST_P(X11Backend, WindowManagerCloseRequestArrivesAsClientMessage) {
  Window w = open_window("winx11 close");
  XEvent event;
  ASSERT_TRUE(wait_for(Expose, event));
  std::string xid = std::to_string(server_window("winx11 close"));
  ASSERT_EQ(tool({WM_DELETE_HELPER, xid}).status, 0);
  ASSERT_TRUE(wait_for(ClientMessage, event));
  EXPECT_EQ(event.xclient.window, w);
  EXPECT_EQ(event.xclient.message_type, XInternAtom(display, "WM_PROTOCOLS", True));
  EXPECT_EQ(static_cast<Atom>(event.xclient.data.l[0]),
            XInternAtom(display, "WM_DELETE_WINDOW", True));
  EXPECT_NE(server_window("winx11 close"), 0u);  // still open: the application decides
}

TEST_P(X11Backend, LostServerEndsTheEventLoopOnce) {
  open_window("winx11 lost");
  XEvent event;
  ASSERT_TRUE(wait_for(Expose, event));
  server.stop();
  XNextEvent(display, &event);  // would wait forever without the report
  EXPECT_EQ(event.type, ClientMessage);
  EXPECT_EQ(event.xclient.window, 0u);
  EXPECT_EQ(static_cast<Atom>(event.xclient.data.l[0]),
            XInternAtom(display, "WM_DELETE_WINDOW", True));
  EXPECT_STREQ(ov_win32_display_lost(display), "the connection to the X server was closed");
  EXPECT_EQ(XPending(display), 0);
  XFlush(display);  // drawing on goes nowhere, without harm
}

// Sets the environment of one display for a scope: DISPLAY, the x11 window system and the
// deadline, all put back afterwards.
class DisplayEnvironment {
 public:
  DisplayEnvironment(const std::string& display, const char* deadline) {
    save("DISPLAY", display.c_str());
    save("ORVANE_WINDOW_SYSTEM", nullptr);
    save("ORVANE_X11_TIMEOUT", deadline);
  }
  ~DisplayEnvironment() {
    for (auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  void save(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A server that takes the connection and never sends its setup, or one that is frozen: the
// open gives up at the deadline instead of waiting for ever.
TEST(X11Deadline, ServersThatNeverAnswerCannotBeOpened) {
  SilentXServer silent;
  ASSERT_FALSE(silent.display().empty());
  Xvfb frozen("800x600x24", unclaimed_display());
  ASSERT_FALSE(frozen.display().empty()) << frozen.error();
  frozen.freeze();
  for (const std::string& display : {silent.display(), frozen.display()}) {
    SCOPED_TRACE(display);
    DisplayEnvironment environment(display, "0.5");
    EXPECT_EQ(XOpenDisplay(nullptr), nullptr);
  }
  EXPECT_EQ(silent.accepted(), 1);  // it did connect: the deadline ended the wait
  frozen.thaw();
}

// A server that stops answering while the window is up: the wait for an answer ends at the
// deadline, the event loop gets its close request, and the layer says why.
TEST(X11Deadline, AServerThatStopsAnsweringEndsTheRunWithTheReason) {
  Xvfb server("800x600x24", unclaimed_display());
  ASSERT_FALSE(server.display().empty()) << server.error();
  DisplayEnvironment environment(server.display(), "1");
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(ov_win32_display_lost(display), nullptr);
  Window first = XCreateSimpleWindow(display, 1, 0, 0, 100, 80, 0, 0, 0x00204060);
  ASSERT_NE(first, 0u);
  server.freeze();
  XCreateSimpleWindow(display, 1, 0, 0, 100, 80, 0, 0, 0x00204060);  // waits for the server
  XEvent event;
  XNextEvent(display, &event);
  EXPECT_EQ(event.type, ClientMessage);
  EXPECT_EQ(static_cast<Atom>(event.xclient.data.l[0]),
            XInternAtom(display, "WM_DELETE_WINDOW", True));
  ASSERT_NE(ov_win32_display_lost(display), nullptr);
  EXPECT_STREQ(ov_win32_display_lost(display), "the X server did not answer within 1 s");
  server.thaw();
  XCloseDisplay(display);
}

// Without a window manager the server's own ConfigureNotify is the only news of a move.
TEST_P(X11Backend, MoveByAnotherClientShowsInWindowAttributes) {
  Window w = open_window("winx11 moved");
  XEvent event;
  ASSERT_TRUE(wait_for(Expose, event));
  std::string xid = std::to_string(server_window("winx11 moved"));
  ASSERT_EQ(tool({"xdotool", "windowmove", "--sync", xid, "200", "150"}).status, 0);
  // Pumps the server's notification through the layer before the attributes are read.
  settle();
  XWindowAttributes attributes;
  ASSERT_EQ(XGetWindowAttributes(display, w, &attributes), 1);
  EXPECT_EQ(attributes.x, 200);
  EXPECT_EQ(attributes.y, 150);
}

// The server answers each resize request in turn; answers to the earlier ones must not undo the
// later ones (nor crop what was drawn at the final size).
TEST_P(X11Backend, QuickResizesEndAtTheLastSize) {
  Window w = open_window("winx11 resized twice");
  XEvent event;
  ASSERT_TRUE(wait_for(Expose, event));
  settle();
  // Both requests go out with no event handled in between, so the answer to 200 x 150 arrives when
  // the window is already meant to be 300 x 250.
  XResizeWindow(display, w, 200, 150);
  XMoveResizeWindow(display, w, 5, 6, 300, 250);
  // Touches the bottom right corner, columns 290 to 299 and rows 240 to 249. The store must have
  // its final size at once, before the server answers, and the last pixel, 249 * 300 + 299, must
  // survive the late answer for the smaller size.
  fill(w, 290, 240, 10, 10, 0x00ABCDEF);
  std::vector<int> widths;
  for (const XEvent& e : settle())
    if (e.type == ConfigureNotify) widths.push_back(e.xconfigure.width);
  // Exactly one notification for each request, in order; a duplicate would fail too.
  EXPECT_EQ(widths, (std::vector<int>{200, 300}));
  winx11::DrawableImpl* record = winx11::find_drawable(w);
  ASSERT_EQ(record->width, 300);
  EXPECT_EQ(record->bits[249 * 300 + 299], 0x00ABCDEFu);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, w, &attributes);
  EXPECT_EQ(attributes.x, 5);
}

INSTANTIATE_TEST_SUITE_P(Presentation, X11Backend, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "SharedMemory" : "PutImage"; });

TEST(WindowSystemChoice, MadeFromTheEnvironmentWhenTheDisplayOpens) {
  const struct {
    const char* chosen;   // ORVANE_WINDOW_SYSTEM, null: unset
    const char* display;  // DISPLAY, null: unset
    const char* opened;   // the backend, null: XOpenDisplay fails
  } cases[] = {
      {nullptr, nullptr, "headless"},    {nullptr, "", "headless"},
      {"headless", ":1999", "headless"}, {nullptr, ":1999", nullptr},  // no server there
      {"x11", nullptr, nullptr},         {"wayland", nullptr, nullptr},
      {"", nullptr, "headless"},
  };
  for (const auto& c : cases) {
    if (c.chosen)
      setenv("ORVANE_WINDOW_SYSTEM", c.chosen, 1);
    else
      unsetenv("ORVANE_WINDOW_SYSTEM");
    if (c.display)
      setenv("DISPLAY", c.display, 1);
    else
      unsetenv("DISPLAY");
    Display* display = XOpenDisplay(nullptr);
    SCOPED_TRACE(std::string(c.chosen ? c.chosen : "(unset)") + " / " +
                 (c.display ? c.display : "(unset)"));
    if (!c.opened) {
      EXPECT_EQ(display, nullptr);
      EXPECT_EQ(XCreateSimpleWindow(nullptr, 1, 0, 0, 10, 10, 0, 0, 0), 0u);
      continue;
    }
    ASSERT_NE(display, nullptr);
    EXPECT_STREQ(platform::ws().name, c.opened);
    XCloseDisplay(display);
  }
}

}  // namespace
