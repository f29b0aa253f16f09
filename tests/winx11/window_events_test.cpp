// Windows, the window procedure and the event queue on the headless window system: native
// messages go in, X events (types, fields, serials, order) come out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/kit/headless_session.h"
#include "winx11/platform/headless.h"
#include "winx11/platform/virtual_keys.h"
#include "winx11/x11_internal.h"
#include "winx11/x11_win32.h"

namespace {

using platform::WsMessage;
using platform::WsMessageKind;

// Feeds hand-made native messages to windows of the headless system and compares the X events that
// come back. inject() addresses a message to a window and queues it; it is delivered when the
// window's thread makes an event call such as XPending or drain(), and that is when stores are
// resized, pictures presented and X events queued. HeadlessWindowInfo shows the native side, such
// as size, visibility, number of presents and first pixel shown. Key and pointer state is set
// apart from the messages, so a test sets it before it injects.
class HeadlessWindows : public HeadlessSession {
 protected:
  // Later tests rely on these literals: the position (10, 20) for root coordinates, 40 by 30 for
  // exposures and 0x00112233 as the background. The window is not mapped yet.
  Window make_window(long mask = ExposureMask | StructureNotifyMask, int width = 40,
                     int height = 30) {
    Window w = XCreateSimpleWindow(display, 1, 10, 20, width, height, 0, 0, 0x00112233);
    XSelectInput(display, w, mask);
    return w;
  }

  // Gives 0 for an id the registry does not hold.
  static platform::WsWindow native(Window w) {
    winx11::DrawableImpl* record = winx11::find_drawable(w);
    return record ? static_cast<platform::WsWindow>(record->hwnd) : 0;
  }

  // Fails the test if the native window is gone.
  static platform::HeadlessWindowInfo info(Window w) {
    platform::HeadlessWindowInfo seen;
    EXPECT_TRUE(platform::headless_window_info(native(w), seen));
    return seen;
  }

  // Overwrites the message's window, so a message for no window or for a stray one has to go to
  // headless_inject directly.
  static void inject(Window w, WsMessage m) {
    m.window = native(w);
    platform::headless_inject(m);
  }
};

WsMessage message(WsMessageKind kind) {
  WsMessage m;
  m.kind = kind;
  return m;
}

WsMessage key(WsMessageKind kind, int vk, const char* text = "", bool extended = false) {
  WsMessage m = message(kind);
  m.vk = vk;
  m.extended = extended;
  std::strncpy(m.text, text, sizeof m.text - 1);
  return m;
}

// held is the set of buttons down after the change: a press of the left button passes kHeldLeft,
// its release passes 0.
WsMessage pointer(WsMessageKind kind, int x, int y, int button = 0, unsigned held = 0) {
  WsMessage m = message(kind);
  m.x = x;
  m.y = y;
  m.button = button;
  m.held = held;
  return m;
}

TEST_F(HeadlessWindows, CallsOnUnknownIdsGiveTheirFailureResults) {
  Window w = make_window();
  inject(w, message(WsMessageKind::close));  // still pending: goes with the window
  inject(w, key(WsMessageKind::key_down, 'A', "a"));
  XDestroyWindow(display, w);  // a destroyed window keeps its id and store, but has no window
  XWindowAttributes attributes;
  unsigned width = 0;
  // Neither id was ever handed out. Calls that look something up or change the window's state give
  // 0, while the plain setters further down give 1 even for such an id.
  for (Window bad : {Window{0}, Window{99}}) {
    EXPECT_EQ(XDestroyWindow(display, bad), 0);
    EXPECT_EQ(XMapWindow(display, bad), 0);
    EXPECT_EQ(XUnmapWindow(display, bad), 0);
    EXPECT_EQ(XGetWindowAttributes(display, bad, &attributes), 0);
    EXPECT_EQ(
        XGetGeometry(display, bad, nullptr, nullptr, nullptr, &width, nullptr, nullptr, nullptr),
        0);
    EXPECT_EQ(XClearWindow(display, bad), 0);
    EXPECT_EQ(XClearArea(display, bad, 0, 0, 1, 1, True), 0);
    EXPECT_EQ(XResizeWindow(display, bad, 5, 5), 0);
    EXPECT_EQ(XStoreName(display, bad, "x"), 1);
    EXPECT_EQ(XSelectInput(display, bad, ExposureMask), 1);
    EXPECT_EQ(XSetWMProtocols(display, bad, nullptr, 0), 1);
    EXPECT_EQ(XMoveWindow(display, bad, 1, 1), 1);
    EXPECT_EQ(XRaiseWindow(display, bad), 1);
    EXPECT_EQ(XSetWindowBackground(display, bad, 0), 1);
  }
  // From here on w is destroyed but still registered: what needs the native window fails, while a
  // second destroy and the geometry, which comes from the kept store, still succeed.
  EXPECT_EQ(XMapWindow(display, w), 0);
  EXPECT_EQ(XUnmapWindow(display, w), 0);
  EXPECT_EQ(XResizeWindow(display, w, 5, 5), 0);
  EXPECT_EQ(XDestroyWindow(display, w), 1);
  EXPECT_EQ(XGetWindowAttributes(display, w, nullptr), 0);
  EXPECT_EQ(XGetGeometry(display, w, nullptr, nullptr, nullptr, &width, nullptr, nullptr, nullptr),
            1);
  EXPECT_EQ(width, 40u);
  // The two messages injected before the destruction must not turn up as events.
  EXPECT_TRUE(drain().empty());
}

// The border goes to the window system, which draws it around the pixel store; the size hints
// are a property where the window manager reads them, in the protocol's order of fields.
TEST_F(HeadlessWindows, BorderAndSizeHintsReachTheWindowSystem) {
  Window w = XCreateSimpleWindow(display, 1, 10, 20, 40, 30, 1, 0x00000000, 0x00FFFFFF);
  platform::HeadlessWindowInfo made = info(w);
  EXPECT_EQ(made.border_width, 1);
  // The width counts the inside alone; the border is not added to 40.
  EXPECT_EQ(made.width, 40);
  unsigned border = 0;
  XGetGeometry(display, w, nullptr, nullptr, nullptr, nullptr, nullptr, &border, nullptr);
  EXPECT_EQ(border, 1u);

  XSizeHints hints{};
  hints.flags = PMinSize;
  hints.min_width = 760;
  hints.min_height = 364;
  XSetWMNormalHints(display, w, &hints);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(display, w, XInternAtom(display, "WM_NORMAL_HINTS", False), 0, 100,
                               False, AnyPropertyType, &type, &format, &items, &after, &data),
            Success);
  EXPECT_EQ(type, XInternAtom(display, "WM_SIZE_HINTS", False));
  EXPECT_EQ(format, 32);
  // Must hold before the copy below, which reads 18 * 4 = 72 bytes from the buffer.
  ASSERT_EQ(items, 18u);
  std::int32_t fields[18];
  std::memcpy(fields, data, sizeof fields);
  XFree(data);
  EXPECT_EQ(fields[0], PMinSize);
  // The flags take field 0 and the old x, y, width and height fields 1 to 4, so the minimum size
  // follows at 5 and 6.
  EXPECT_EQ(fields[5], 760);
  EXPECT_EQ(fields[6], 364);
}

TEST_F(HeadlessWindows, NewWindowIsHiddenUntilMappedThenExposedWhole) {
  EXPECT_EQ(XCreateSimpleWindow(display, 1, 0, 0, 0, 10, 0, 0, 0), 0u);  // no empty pixel store
  Window w = make_window();
  // The root is 1, so getting 2 shows that the refused window above used up no id.
  EXPECT_EQ(w, 2u);
  platform::HeadlessWindowInfo before = info(w);
  EXPECT_FALSE(before.visible);
  EXPECT_EQ(before.title, "Orvane");
  EXPECT_EQ(before.presents, 0u);
  XWindowAttributes attributes;
  ASSERT_EQ(XGetWindowAttributes(display, w, &attributes), 1);
  EXPECT_EQ(attributes.map_state, IsUnmapped);
  EXPECT_EQ(attributes.x, 10);
  EXPECT_EQ(attributes.y, 20);
  EXPECT_EQ(attributes.your_event_mask, ExposureMask | StructureNotifyMask);
  EXPECT_EQ(attributes.visual, OVXDefaultVisual(display, 0));

  XStoreName(display, w, "Grüße");
  EXPECT_EQ(XMapWindow(display, w), 1);
  platform::HeadlessWindowInfo after = info(w);
  EXPECT_TRUE(after.visible);
  EXPECT_EQ(after.title, "Grüße");
  // Mapping presents at once, before any event is fetched, so the background is already on screen
  // here.
  EXPECT_EQ(after.presents, 1u);
  EXPECT_EQ(after.first_pixel, 0x00112233u);
  XGetWindowAttributes(display, w, &attributes);
  EXPECT_EQ(attributes.map_state, IsViewable);

  std::vector<XEvent> events = drain();
  // StructureNotifyMask is selected as well, yet mapping gives the Expose alone and no event about
  // the mapping itself.
  ASSERT_EQ(events.size(), 1u);
  const XExposeEvent& expose = events[0].xexpose;
  EXPECT_EQ(expose.type, Expose);
  EXPECT_EQ(expose.window, w);
  EXPECT_EQ(expose.display, display);
  EXPECT_EQ(expose.send_event, False);
  EXPECT_EQ(expose.x, 0);
  EXPECT_EQ(expose.y, 0);
  EXPECT_EQ(expose.width, 40);
  EXPECT_EQ(expose.height, 30);
  EXPECT_EQ(expose.count, 0);
}

TEST_F(HeadlessWindows, DrawingReachesTheScreenOnlyAtPresentationPoints) {
  Window shown = make_window();
  Window hidden = make_window();
  XMapWindow(display, shown);
  drain();  // the paint after mapping presents once more
  unsigned presents = info(shown).presents;
  // Writing to the store changes nothing on screen by itself; the present count below stays the
  // same until the flush.
  winx11::find_drawable(shown)->bits[0] = 0x00ABCDEF;
  EXPECT_EQ(info(shown).presents, presents);
  uint32_t request = XNextRequest(display);
  XFlush(display);
  // If the first call gave n, the flush took n + 1 and this call gets n + 2.
  EXPECT_EQ(XNextRequest(display), request + 2);  // XFlush counts as a request
  EXPECT_EQ(info(shown).presents, presents + 1);
  EXPECT_EQ(info(shown).first_pixel, 0x00ABCDEFu);
  // The flush passes over a window that is not mapped.
  EXPECT_EQ(info(hidden).presents, 0u);
  XUnmapWindow(display, shown);
  EXPECT_FALSE(info(shown).visible);
  XSync(display, False);
  // After the unmapping a sync has no visible window to present, so the count stays where the
  // flush left it.
  EXPECT_EQ(info(shown).presents, presents + 1);
}

// A frame's own flushes and a repaint asked for meanwhile present nothing; its end presents the
// finished picture once, and only the outermost end of nested frames does.
TEST_F(HeadlessWindows, AFrameIsPresentedOnceWhenComplete) {
  Window w = make_window();
  XMapWindow(display, w);
  drain();
  const unsigned presents = info(w).presents;
  // Stays usable through the test because nothing here resizes the window, which could replace the
  // buffer.
  uint32_t* bits = winx11::find_drawable(w)->bits;

  ov_win32_begin_frame(display, w);
  bits[0] = 0x00000001;
  XFlush(display);
  ov_win32_begin_frame(display, w);
  bits[0] = 0x00000002;
  XSync(display, False);
  // Ends the inner frame alone. Presenting here would show the value 2, a picture the outer frame
  // has not finished.
  ov_win32_end_frame(display, w);
  // Arrives in the middle of the outer frame: the Expose is queued at once, but the present it
  // calls for waits for the frame's end.
  inject(w, message(WsMessageKind::paint));
  std::vector<XEvent> during = drain();
  EXPECT_EQ(info(w).presents, presents) << "nothing of the frame is shown before its end";
  bits[0] = 0x00000003;
  ov_win32_end_frame(display, w);

  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0].type, Expose) << "the application still hears of the exposure";
  EXPECT_EQ(info(w).presents, presents + 1);
  // The values 1 and 2 were flushed, synced or ended inside the frame and must not have reached
  // the screen.
  EXPECT_EQ(info(w).first_pixel, 0x00000003u);
  EXPECT_EQ(info(w).last_present.width, 40) << "the waiting repaint shows the whole window";
  bits[0] = 0x00000004;
  XFlush(display);
  EXPECT_EQ(info(w).presents, presents + 2) << "after the frame a flush presents again";
}

// Another thread's read-back waits for the frame, so it never sees half of one.
TEST_F(HeadlessWindows, AReadBackFromAnotherThreadSeesWholeFramesOnly) {
  Window w = make_window();
  XMapWindow(display, w);
  uint32_t* bits = winx11::find_drawable(w)->bits;
  uint32_t seen = 0;
  ov_win32_begin_frame(display, w);
  bits[0] = 0x00000001;  // half of the frame
  // The frame holds the display lock from begin to end, so XGetImage blocks in this thread until
  // the main thread ends the frame.
  std::thread reader([&] {
    XImage* image = XGetImage(display, w, 0, 0, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    seen = XGetPixel(image, 0, 0);
    XDestroyImage(image);
  });
  // Time for the reader to reach the lock; it must then wait, however long this takes.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  bits[0] = 0x00000002;
  ov_win32_end_frame(display, w);
  reader.join();
  // A 1 here would mean the reader got in between the two writes. Reading seen without a lock is
  // in order because the join comes first.
  EXPECT_EQ(seen, 0x00000002u);
}

// Another thread wakes the one waiting in XNextEvent with a message to the window; the message
// comes out as sent, after what was queued before it. Only the layer's own windows take one.
TEST_F(HeadlessWindows, AClientMessageFromAnotherThreadEndsTheEventWait) {
  // Mask 0 is enough, because a ClientMessage does not depend on the selected events.
  Window w = make_window(0);
  Pixmap pixmap = XCreatePixmap(display, w, 2, 2, 32);
  Atom work = XInternAtom(display, "WORK_DONE", False);
  XEvent note{};
  note.xclient.type = ClientMessage;
  note.xclient.message_type = work;
  note.xclient.format = 32;
  note.xclient.data.l[0] = 42;
  EXPECT_EQ(XSendEvent(display, 999, False, NoEventMask, &note), 0);
  // A pixmap has a valid drawable id but is no window, so it is refused just like the unknown id
  // 999.
  EXPECT_EQ(XSendEvent(display, pixmap, False, NoEventMask, &note), 0);

  Status sent = 0;
  std::thread worker([&] { sent = XSendEvent(display, w, False, NoEventMask, &note); });
  XEvent event;
  // Either order of the two threads will do: the message is already queued when this call looks,
  // or it ends the wait.
  XNextEvent(display, &event);
  worker.join();
  EXPECT_NE(sent, 0);
  EXPECT_EQ(event.type, ClientMessage);
  // The note was sent with its window field unset, so the layer must have filled in the
  // destination.
  EXPECT_EQ(event.xclient.window, w);
  EXPECT_EQ(event.xclient.message_type, work);
  EXPECT_EQ(event.xclient.data.l[0], 42);
  EXPECT_EQ(event.xclient.send_event, True);

  inject(w, message(WsMessageKind::close));
  // Delivers the native close message into the X queue. Without this call it would still be
  // pending while the sent note was queued, and the order below would be reversed.
  XPending(display);
  XSendEvent(display, w, False, NoEventMask, &note);
  std::vector<XEvent> events = drain();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].xclient.send_event, False) << "the close request came first";
  EXPECT_EQ(events[1].xclient.message_type, work);
}

TEST_F(HeadlessWindows, SizeMessagesResizeTheStoreAndReportChanges) {
  Window w = make_window();
  // Has no StructureNotifyMask, so it adds nothing to the event count below, yet its store must be
  // resized all the same.
  Window quiet = make_window(ExposureMask);
  winx11::DrawableImpl* record = winx11::find_drawable(w);
  record->bits[0] = 0x00FF0000;
  // Applied one after another to a 40 by 30 window. The second step repeats the size in force and
  // the next two have a zero side, so these three change and report nothing.
  const struct {
    int width, height;
    bool reported;
  } steps[] = {{60, 50, true}, {60, 50, false}, {0, 0, false}, {0, 20, false}, {20, 10, true}};
  for (const auto& step : steps) {
    WsMessage size = message(WsMessageKind::size);
    size.width = step.width;
    size.height = step.height;
    inject(w, size);
    inject(quiet, size);
    std::vector<XEvent> events = drain();
    ASSERT_EQ(events.size(), step.reported ? 1u : 0u) << step.width << "x" << step.height;
    if (step.reported) {
      const XConfigureEvent& configure = events[0].xconfigure;
      EXPECT_EQ(configure.type, ConfigureNotify);
      EXPECT_EQ(configure.event, w);
      EXPECT_EQ(configure.window, w);
      EXPECT_EQ(configure.width, step.width);
      EXPECT_EQ(configure.height, step.height);
      EXPECT_EQ(configure.x, 0);
      EXPECT_EQ(configure.border_width, 0);
    }
  }
  EXPECT_EQ(record->width, 20);
  EXPECT_EQ(record->height, 10);
  // bits is read through the record each time, because a resize may replace the buffer.
  EXPECT_EQ(record->bits[0], 0x00FF0000u);   // the top left survives
  EXPECT_EQ(record->bits[19], 0x00112233u);  // new area shows the background
  EXPECT_EQ(winx11::find_drawable(quiet)->width, 20);

  ASSERT_EQ(XResizeWindow(display, w, 33, 22), 1);
  // The call leads to the same ConfigureNotify as a native size message, so the application hears
  // of sizes it asked for itself.
  std::vector<XEvent> events = drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].xconfigure.width, 33);
  EXPECT_EQ(info(w).width, 33);
  EXPECT_EQ(record->width, 33);
  EXPECT_EQ(XMoveResizeWindow(display, w, 5, 6, 33, 22), 1);
  // The size is the same as before, so the move alone reports nothing, although the native
  // position did change.
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(info(w).x, 5);
}

TEST_F(HeadlessWindows, PaintPresentsAndQueuesExposeOfTheRectangle) {
  Window w = make_window();
  Window unselected = make_window(0);
  WsMessage paint = message(WsMessageKind::paint);
  // The negative height must come out as 0 in the Expose, not as a huge or negative number.
  paint.rect = {3, 4, 10, -5};
  inject(w, paint);
  inject(unselected, paint);
  std::vector<XEvent> events = drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].xexpose.x, 3);
  EXPECT_EQ(events[0].xexpose.y, 4);
  EXPECT_EQ(events[0].xexpose.width, 10);
  EXPECT_EQ(events[0].xexpose.height, 0);
  EXPECT_EQ(info(w).presents, 1u);
  EXPECT_EQ(info(w).last_present.x, 3);
  // Presenting does not depend on the mask; just the Expose does, and this window did not select
  // it.
  EXPECT_EQ(info(unselected).presents, 1u);
}

TEST_F(HeadlessWindows, CloseRequestBecomesClientMessageAndWindowStays) {
  Window plain = make_window(0);
  Window registered = make_window(0);
  Atom mine = XInternAtom(display, "MY_CLOSE", False);
  // Registers an atom of its own in place of the usual one; the close request must then carry that
  // atom in data.l[0].
  XSetWMProtocols(display, registered, &mine, 1);
  inject(plain, message(WsMessageKind::close));
  inject(registered, message(WsMessageKind::close));
  WsMessage stray = message(WsMessageKind::close);
  stray.window = 777;  // no such window: reported with id 0
  platform::headless_inject(stray);
  std::vector<XEvent> events = drain();
  ASSERT_EQ(events.size(), 3u);
  // The last argument True means that no atom is created, so finding both shows that the layer
  // interned them itself.
  Atom protocols = XInternAtom(display, "WM_PROTOCOLS", True);
  Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", True);
  ASSERT_NE(protocols, None);
  const Window windows[] = {plain, registered, 0};
  const Atom expected[] = {delete_window, mine, delete_window};
  for (int i = 0; i < 3; ++i) {
    const XClientMessageEvent& client = events[i].xclient;
    EXPECT_EQ(client.type, ClientMessage);
    EXPECT_EQ(client.window, windows[i]);
    EXPECT_EQ(client.message_type, protocols);
    EXPECT_EQ(client.format, 32);
    EXPECT_EQ(static_cast<Atom>(client.data.l[0]), expected[i]);
    EXPECT_EQ(static_cast<uint32_t>(client.data.l[1]), kTick);
    EXPECT_EQ(client.data.l[2], 0);
  }
  // A close is a request to the application, so the native window must still exist after the event
  // was delivered.
  platform::HeadlessWindowInfo still;
  EXPECT_TRUE(platform::headless_window_info(native(plain), still));

  // A quit belongs to no window, so it comes with window 0, and its time field is 0 where a close
  // carries the clock's tick.
  platform::headless_inject(message(WsMessageKind::quit));
  events = drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].xclient.window, 0u);
  EXPECT_EQ(static_cast<Atom>(events[0].xclient.data.l[0]), delete_window);
  EXPECT_EQ(events[0].xclient.data.l[1], 0);
}

TEST_F(HeadlessWindows, ButtonsCarryTheirOwnStateBitAndCaptureThePointer) {
  // Mask 0, and still all pointer and key events arrive: exposure and structure events depend on
  // the mask here, input does not.
  Window w = make_window(0);
  using namespace platform;
  headless_set_key(kVkControl, true);
  inject(w, pointer(WsMessageKind::motion, -3, 7));
  headless_set_key(kVkLeftButton, true);
  inject(w, pointer(WsMessageKind::button_down, 5, 6, 1, kHeldLeft));
  headless_set_key(kVkRightButton, true);
  inject(w, pointer(WsMessageKind::button_down, 5, 6, 3, kHeldLeft | kHeldRight));
  headless_set_key(kVkLeftButton, false);
  inject(w, pointer(WsMessageKind::button_up, 5, 6, 1, kHeldRight));
  std::vector<XEvent> events = drain();
  // The left button is up again, but the capture lasts until the last held button is released.
  EXPECT_EQ(headless_capture(), native(w));  // the right button is still held
  headless_set_key(kVkRightButton, false);
  inject(w, pointer(WsMessageKind::button_up, 8, 9, 3, 0));
  for (const XEvent& e : drain()) events.push_back(e);
  EXPECT_EQ(headless_capture(), 0u);

  ASSERT_EQ(events.size(), 5u);
  const XMotionEvent& motion = events[0].xmotion;
  EXPECT_EQ(motion.type, MotionNotify);
  EXPECT_EQ(motion.x, -3);
  // Window position plus frame position: -3 + 10 = 7 across and 7 + 20 = 27 down. Coordinates left
  // of the window stay negative.
  EXPECT_EQ(motion.x_root, 7);  // the window's frame is at (10, 20)
  EXPECT_EQ(motion.y_root, 27);
  EXPECT_EQ(motion.state, ControlMask);
  EXPECT_EQ(motion.time, kTick);
  EXPECT_EQ(motion.root, 1u);
  EXPECT_EQ(motion.same_screen, True);
  // The state is that after the change, where the X protocol gives the one before it: the left
  // press already has Button1Mask, and its release no longer has it and keeps the right button's
  // bit.
  const struct {
    int type;
    unsigned button, state;
  } expected[] = {{ButtonPress, 1, ControlMask | Button1Mask},
                  {ButtonPress, 3, ControlMask | Button1Mask | Button3Mask},
                  {ButtonRelease, 1, ControlMask | Button3Mask},
                  {ButtonRelease, 3, ControlMask}};
  for (int i = 0; i < 4; ++i) {
    const XButtonEvent& b = events[i + 1].xbutton;
    EXPECT_EQ(b.type, expected[i].type) << i;
    EXPECT_EQ(b.button, expected[i].button) << i;
    EXPECT_EQ(b.state, expected[i].state) << i;
    EXPECT_EQ(b.window, w);
  }
  EXPECT_EQ(events[4].xbutton.x, 8);
  EXPECT_EQ(events[4].xbutton.x_root, 18);
}

TEST_F(HeadlessWindows, DoubleClickMessageYieldsNoPressButItsReleaseDoes) {
  Window w = make_window(0);
  inject(w, pointer(WsMessageKind::button_down, 1, 1, 1, platform::kHeldLeft));
  inject(w, pointer(WsMessageKind::button_up, 1, 1, 1, 0));
  inject(w, pointer(WsMessageKind::button_double, 1, 1, 1, platform::kHeldLeft));
  inject(w, pointer(WsMessageKind::button_up, 1, 1, 1, 0));
  std::vector<XEvent> events = drain();
  // The native sequence is down, up, double, up. The double gives no event, so its release arrives
  // without a press before it.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, ButtonPress);
  EXPECT_EQ(events[1].type, ButtonRelease);
  EXPECT_EQ(events[2].type, ButtonRelease);
}

TEST_F(HeadlessWindows, WheelDeltasBecomePressReleasePairs) {
  Window w = make_window(0);
  // One notch is 120. The number of pairs is the size of the delta divided by 120 and rounded
  // down, but at least one: 239 gives 1, 240 gives 2 and 60 still gives 1. A delta above zero is
  // button 4; anything else, zero included, is button 5.
  const struct {
    int delta;
    size_t pairs;
    unsigned button;
  } cases[] = {{120, 1, 4}, {-360, 3, 5}, {60, 1, 4}, {239, 1, 4},
               {240, 2, 4}, {-1, 1, 5},   {0, 1, 5}};
  for (const auto& c : cases) {
    WsMessage wheel = pointer(WsMessageKind::wheel, 15, 27);  // screen coordinates
    wheel.wheel_delta = c.delta;
    inject(w, wheel);
    std::vector<XEvent> events = drain();
    ASSERT_EQ(events.size(), 2 * c.pairs) << c.delta;
    for (size_t i = 0; i < events.size(); ++i) {
      const XButtonEvent& b = events[i].xbutton;
      EXPECT_EQ(b.type, i % 2 ? ButtonRelease : ButtonPress);
      EXPECT_EQ(b.button, c.button);
      // Wheel messages come in screen coordinates, so the window's position is taken off: 15 - 10
      // = 5 and 27 - 20 = 7. The root fields are left at 0.
      EXPECT_EQ(b.x, 5);
      EXPECT_EQ(b.y, 7);
      EXPECT_EQ(b.x_root, 0);
      if (i) {
        // Press and release each take a serial of their own, without a gap within one message.
        EXPECT_EQ(b.serial, events[i - 1].xbutton.serial + 1);
      }
    }
  }
}

TEST_F(HeadlessWindows, KeyEventsCarryKeysymAndTextThroughLookups) {
  Window w = make_window(0);
  using namespace platform;
  // With the window at (10, 20) this gives the key events the position (4, 5), since the key
  // messages carry none.
  headless_set_pointer(14, 25);
  struct Stroke {
    int vk;
    bool shift, caps, extended;
    const char* text;
    KeySym keysym;
  };
  // Text and keysym are worked out separately. With both Shift and caps lock A is lower case
  // again, an extended Return is the keypad's Enter, and the last row types ü while its keysym
  // stays that of the US key.
  const Stroke strokes[] = {
      {'A', true, false, false, "A", 0x41},
      {'A', true, true, false, "a", 0x61},
      {'1', true, false, false, "!", 0x31},
      {kVkReturn, false, false, true, "\r", XK_KP_Enter},
      {kVkReturn, false, false, false, "\r", XK_Return},
      {kVkTab, true, false, false, "", XK_ISO_Left_Tab},
      {kVkOem4, false, false, false, "\xc3\xbc", '['},  // the layout's text, the US keysym
  };
  for (const Stroke& s : strokes) {
    headless_set_key(kVkShift, s.shift);
    // Caps lock counts by its toggle, the third argument, and not by whether the key is down.
    headless_set_key(kVkCapital, false, s.caps);
    inject(w, key(WsMessageKind::key_down, s.vk, s.text, s.extended));
    inject(w, key(WsMessageKind::key_up, s.vk, "", s.extended));
    std::vector<XEvent> events = drain();
    ASSERT_EQ(events.size(), 2u) << s.vk;
    XKeyEvent& press = events[0].xkey;
    XKeyEvent& release = events[1].xkey;
    EXPECT_EQ(press.type, KeyPress);
    EXPECT_EQ(release.type, KeyRelease);
    EXPECT_EQ(press.keycode, static_cast<unsigned>(s.vk));
    EXPECT_EQ(press.window, w);
    EXPECT_EQ(press.x, 4);
    EXPECT_EQ(press.y, 5);
    EXPECT_EQ(press.x_root, 0);
    EXPECT_EQ(press.state, (s.shift ? ShiftMask : 0u) | (s.caps ? LockMask : 0u));
    char buffer[16] = {};
    KeySym keysym = 0;
    // The result is the number of bytes written, which is why the string below is built with a
    // length.
    int n = XLookupString(&press, buffer, sizeof buffer, &keysym, nullptr);
    EXPECT_EQ(std::string(buffer, n), s.text);
    EXPECT_EQ(keysym, s.keysym);
    EXPECT_EQ(XLookupKeysym(&press, 0), s.keysym);
    // Cleared so that the release has to supply the keysym itself and cannot pass with the value
    // left by the press.
    keysym = 0;
    EXPECT_EQ(XLookupString(&release, buffer, sizeof buffer, &keysym, nullptr), 0);
    EXPECT_EQ(keysym, s.keysym);
  }
}

TEST_F(HeadlessWindows, KeyLookupsEdgeCases) {
  Window w = make_window(0);
  inject(w, key(WsMessageKind::key_down, platform::kVkLeftWin, "x"));  // not in the table: no event
  inject(w, key(WsMessageKind::key_down, 'E', "\xc3\xa9"));
  std::vector<XEvent> events = drain();
  ASSERT_EQ(events.size(), 1u);
  char buffer[4] = {'-', '-', '-', '-'};
  KeySym keysym = 0;
  // With room for one byte the two-byte é is cut in the middle; this lookup counts bytes and pays
  // no heed to characters.
  EXPECT_EQ(XLookupString(&events[0].xkey, buffer, 1, &keysym, nullptr), 1);
  EXPECT_EQ(buffer[0], '\xc3');
  EXPECT_EQ(buffer[1], '-');  // no terminating zero
  EXPECT_EQ(keysym, 0x65u);
  EXPECT_EQ(XLookupString(&events[0].xkey, nullptr, 4, nullptr, nullptr), 0);

  XKeyEvent made = events[0].xkey;  // only the serial counts
  // Keysym and text are kept by serial outside the event, so a serial that belongs to no key
  // message finds nothing, although the other fields are unchanged.
  made.serial += 1000;
  keysym = 7;
  EXPECT_EQ(XLookupString(&made, buffer, 4, &keysym, nullptr), 0);
  // The 7 set above must be overwritten, so a caller does not go on with an old keysym.
  EXPECT_EQ(keysym, 0u);
  EXPECT_EQ(XLookupKeysym(&made, 0), 0u);
}

// A typed character that no key of the table names (é on its own key, a symbol mapped to a
// spare key) arrives under its own keysym; a packet without one is still no event.
TEST_F(HeadlessWindows, CharactersWithoutAKeyOfTheirOwnArriveUnderTheirKeysym) {
  Window w = make_window(0);
  WsMessage e_acute = key(WsMessageKind::key_down, platform::kVkPacket, "\xc3\xa9");
  e_acute.keysym = 0xE9;
  WsMessage wen = key(WsMessageKind::key_down, platform::kVkPacket, "\xe6\x96\x87");
  // Characters beyond Latin-1 use 0x1000000 plus the code point, here U+6587. For é the keysym is
  // the Latin-1 code itself.
  wen.keysym = 0x1006587;
  WsMessage released = key(WsMessageKind::key_up, platform::kVkPacket);
  released.keysym = 0xE9;
  inject(w, e_acute);
  inject(w, wen);
  inject(w, released);
  inject(w,
         key(WsMessageKind::key_down, platform::kVkPacket, "?"));  // no keysym: nothing to report
  std::vector<XEvent> events = drain();
  ASSERT_EQ(events.size(), 3u);
  const struct {
    int type;
    KeySym keysym;
    const char* text;
  } expected[] = {
      {KeyPress, 0xE9, "\xc3\xa9"}, {KeyPress, 0x1006587, "\xe6\x96\x87"}, {KeyRelease, 0xE9, ""}};
  for (int i = 0; i < 3; ++i) {
    // A copy does as well as the event in the queue, since its serial is copied with it.
    XKeyEvent k = events[i].xkey;
    EXPECT_EQ(k.type, expected[i].type) << i;
    EXPECT_EQ(k.keycode, unsigned(platform::kVkPacket)) << i;
    char buffer[8];
    KeySym keysym = 0;
    int n = XLookupString(&k, buffer, sizeof buffer, &keysym, nullptr);
    EXPECT_EQ(std::string(buffer, n), expected[i].text) << i;
    EXPECT_EQ(keysym, expected[i].keysym) << i;
  }
}

TEST_F(HeadlessWindows, Utf8LookupGivesWholeCharactersOrSaysHowMuchRoomItNeeds) {
  Window w = make_window(0);
  inject(w, key(WsMessageKind::key_down, 'E', "\xe6\x96\x87"));
  inject(w, key(WsMessageKind::key_up, 'E'));
  inject(w, key(WsMessageKind::key_down, platform::kVkLeft, "", true));
  std::vector<XEvent> events = drain();
  ASSERT_EQ(events.size(), 3u);
  // The character takes three bytes. With room for 2 the call copies nothing and returns the 3 it
  // needs, so a caller can try again with a larger buffer; XLookupString would cut the character
  // instead.
  const struct {
    int event, room;
    int result;
    Status status;
    const char* copied;
  } cases[] = {
      {0, 2, 3, XBufferOverflow, ""},  // never the first bytes of a character
      {0, 3, 3, XLookupBoth, "\xe6\x96\x87"},
      {1, 8, 0, XLookupKeySym, ""},  // a release types nothing
      {2, 8, 0, XLookupKeySym, ""},
  };
  for (const auto& c : cases) {
    // Zeroed so that the comparison below finds an end and an untouched buffer reads as empty.
    char buffer[8] = {};
    KeySym keysym = 0;
    Status status = 0;
    EXPECT_EQ(Xutf8LookupString(nullptr, &events[c.event].xkey, buffer, c.room, &keysym, &status),
              c.result);
    EXPECT_EQ(status, c.status) << c.event << " " << c.room;
    EXPECT_STREQ(buffer, c.copied);
    EXPECT_EQ(keysym, c.event == 2 ? XK_Left : 0x65u);
  }
  XKeyEvent made = events[0].xkey;
  made.serial += 1000;  // not from the window system
  Status status = 0;
  EXPECT_EQ(Xutf8LookupString(nullptr, &made, nullptr, 0, nullptr, &status), 0);
  EXPECT_EQ(status, XLookupNone);
}

TEST_F(HeadlessWindows, QueueCallsTakeEventsInOrder) {
  Window w = make_window(ExposureMask);
  inject(w, key(WsMessageKind::key_down, 'A', "a"));
  XPending(display);  // delivers the message, so the key press is queued first
  // Queues its Expose at once, while an injected message waits to be delivered. Hence the XPending
  // before it, which keeps the key press in front.
  XClearArea(display, w, 0, 0, 0, 0, True);
  inject(w, key(WsMessageKind::key_up, 'A'));
  inject(w, message(WsMessageKind::close));
  XPending(display);
  XClearArea(display, w, 1, 2, 3, 4, True);
  // In order: key press, Expose of size 0, key release, close, Expose of 3 by 4.
  ASSERT_EQ(XPending(display), 5);

  XEvent found;
  // Removes the first event that matches and leaves the ones before it in place.
  EXPECT_EQ(XCheckMaskEvent(display, ExposureMask, &found), True);  // past the key press
  EXPECT_EQ(found.xexpose.width, 0);
  EXPECT_EQ(XCheckTypedEvent(display, Expose, &found), True);  // past key release and close
  EXPECT_EQ(found.xexpose.height, 4);
  EXPECT_EQ(XCheckTypedEvent(display, Expose, &found), False);
  EXPECT_EQ(XCheckMaskEvent(display, ButtonPressMask | StructureNotifyMask, &found), False);

  XEvent peeked, taken;
  XPeekEvent(display, &peeked);
  XNextEvent(display, &taken);
  EXPECT_EQ(peeked.type, KeyPress);
  // Equal serials show that the peek left the event in the queue and that the next call took that
  // same one.
  EXPECT_EQ(taken.xany.serial, peeked.xany.serial);
  EXPECT_EQ(XCheckMaskEvent(display, ~0L, &found), True);
  EXPECT_EQ(found.type, KeyRelease);
  // Serials are given out as events are queued: with the press at n the Expose had n + 1 and the
  // release n + 2. Taking events out of turn does not renumber them.
  EXPECT_EQ(found.xany.serial, taken.xany.serial + 2);      // the first expose came in between
  EXPECT_EQ(XCheckMaskEvent(display, ~0L, &found), False);  // a ClientMessage matches no mask
  EXPECT_EQ(XPending(display), 1);
  EXPECT_EQ(XCheckTypedEvent(display, ClientMessage, &found), True);

  XClearArea(display, w, 0, 0, 1, 1, True);
  // With True the sync throws away what is queued, here the Expose from the line above.
  XSync(display, True);
  EXPECT_EQ(XPending(display), 0);
}

TEST_F(HeadlessWindows, ClearAreaClipsAndZeroSizeClearsNothing) {
  Window w = make_window(0, 4, 3);
  winx11::DrawableImpl* record = winx11::find_drawable(w);
  XSetWindowBackground(display, w, 0x00000009);
  // Width 0 clears nothing here, where Xlib would clear up to the right edge.
  XClearArea(display, w, 0, 0, 0, 3, False);
  // Columns 3 to 12 and rows -1 to 0 are cut down to the single pixel (3, 0).
  XClearArea(display, w, 3, -1, 10, 2, False);
  auto rows = [&] {
    std::string text;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) text += record->bits[y * 4 + x] == 9 ? '#' : '.';
    return text;
  };
  EXPECT_EQ(rows(),
            "...#"
            "...."
            "....");
  XClearArea(display, w, 10, 0, 5, 3, False);  // wholly right of the window: nothing to clear
  EXPECT_EQ(rows(),
            "...#"
            "...."
            "....");
  // In 32 bits 2 + 0xFFFFFFFF wraps to 1, which would leave an empty range; the clear must reach
  // columns 2 and 3 of the last row.
  XClearArea(display, w, 2, 2, 0xFFFFFFFFu, 1, False);  // x + width must not wrap around
  // Column 1 lies left of the cleared range and keeps the colour the window was created with.
  EXPECT_EQ(record->bits[2 * 4 + 1], 0x00112233u);
  EXPECT_EQ(record->bits[2 * 4 + 3], 9u);
  EXPECT_EQ(XClearWindow(display, w), 1);
  EXPECT_EQ(record->bits[11], 9u);
}

TEST_F(HeadlessWindows, NextEventWaitsWithoutTheLockUntilAMessageArrives) {
  Window w = make_window(0);
  platform::WsWindow target = native(w);
  // The delay lets the main thread get into its wait first, so the lock is asked for while
  // XNextEvent is blocked.
  std::thread other([target] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XLockDisplay(nullptr);  // would deadlock if XNextEvent held the lock while waiting
    XUnlockDisplay(nullptr);
    WsMessage close = message(WsMessageKind::close);
    close.window = target;
    platform::headless_inject(close);
  });
  XEvent event;
  XNextEvent(display, &event);
  other.join();
  EXPECT_EQ(event.type, ClientMessage);
}

TEST_F(HeadlessWindows, OnlyTheWindowThreadReceivesMessages) {
  Window w = make_window(0);
  inject(w, message(WsMessageKind::close));
  // Starts at -1, which is no possible count, so the 0 below must come from the call in the other
  // thread.
  int seen_elsewhere = -1;
  std::thread([&] { seen_elsewhere = XPending(display); }).join();
  EXPECT_EQ(seen_elsewhere, 0);
  // The message was neither lost nor used up by the other thread's call; it waited for the thread
  // that created the window.
  EXPECT_EQ(XPending(display), 1);
}

}  // namespace
