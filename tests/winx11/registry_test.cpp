// The one display, the drawable registry and its ids, the lock and the text conversion.
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/kit/display_fixture.h"
#include "winx11/x11_internal.h"

namespace {

// Checks the state that the whole process shares behind the X calls, partly through the public
// functions and partly through the layer's internal ones. A test that opens a display closes it at
// its end, because ids and drawables live in one registry: a display left open would shift the
// literal ids, 1 for the root and 2 for the first pixmap, that other tests expect. The resize test
// works on a local record and needs no display, and the text conversion is checked from a plain
// table.
TEST(Registry, IdsArePositionsWithTheRootFirstAndRestartAfterClose) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  EXPECT_EQ(XOpenDisplay(":1"), dpy) << "one display per process";
  EXPECT_EQ(OVXRootWindow(dpy, 0), 1u);
  Pixmap first = XCreatePixmap(dpy, 1, 2, 2, 32);
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(XFreePixmap(dpy, first), 1);
  // Id 2 was freed just above, yet the counter goes on to 3, so a stale id cannot come to name a
  // newer drawable.
  EXPECT_EQ(XCreatePixmap(dpy, 1, 2, 2, 32), 3u) << "ids are never reused while open";
  XCloseDisplay(dpy);
  EXPECT_EQ(winx11::find_drawable(1), nullptr);
  EXPECT_EQ(OVXDefaultGC(nullptr, 0), nullptr);

  dpy = XOpenDisplay(nullptr);
  // Pixmap 3 was still alive at the close, so it was the close that dropped it; the reopened
  // display holds no pixmap until the next line.
  EXPECT_EQ(XFillRectangle(dpy, 3, nullptr, 0, 0, 1, 1), 0) << "earlier ids are gone";
  EXPECT_EQ(XCreatePixmap(dpy, 1, 2, 2, 32), 2u);
  EXPECT_NE(OVXDefaultGC(dpy, 0), nullptr);
  XCloseDisplay(dpy);
}

TEST(Registry, ScreenAccessorsDescribeTheOneVisual) {
  Display* dpy = XOpenDisplay(nullptr);
  Visual* visual = OVXDefaultVisual(dpy, 0);
  EXPECT_EQ(static_cast<void*>(visual), static_cast<void*>(dpy));
  EXPECT_EQ(visual->visualid, 33u);
  EXPECT_EQ(visual->c_class, 4u);
  EXPECT_EQ(visual->red_mask, 0x00FF0000u);
  EXPECT_EQ(visual->map_entries, 256u);
  EXPECT_EQ(OVXDefaultDepth(dpy, 0), 32);
  EXPECT_EQ(OVXWhitePixel(dpy, 0), 0x00FFFFFFu);
  EXPECT_EQ(OVXBlackPixel(dpy, 0), 0u);
  EXPECT_EQ(OVXDefaultColormap(dpy, 0), 1u);
  const winx11::DrawableImpl* root = winx11::find_drawable(1);
  EXPECT_TRUE(root->is_root);
  EXPECT_EQ(root->width, OVXDisplayWidth(dpy, 0));
  EXPECT_EQ(root->height, OVXDisplayHeight(dpy, 0));
  EXPECT_EQ(XFreePixmap(dpy, 1), 0);
  XCloseDisplay(dpy);
}

// What the close callbacks saw: the display they were given and whether its pixmap still had
// its pixels at that moment.
struct CloseSeen {
  int calls = 0;
  Display* display = nullptr;
  bool pixmap_alive = false;
};
CloseSeen g_close_seen;

void note_close(Display* display) {
  ++g_close_seen.calls;
  g_close_seen.display = display;
  // Id 2 is the first pixmap of a fresh display. The lookup is tested before bits is read, since
  // an unknown id gives null.
  g_close_seen.pixmap_alive = winx11::find_drawable(2) && winx11::find_drawable(2)->bits;
}

TEST(Registry, CloseCallbacksRunOnceEachBeforeTheResourcesGo) {
  g_close_seen = {};
  ov_win32_on_close_display(note_close);
  // The same function a second time and a null one must both add nothing, or the count after the
  // close would not be 1.
  ov_win32_on_close_display(note_close);
  ov_win32_on_close_display(nullptr);
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_EQ(XCreatePixmap(dpy, 1, 2, 2, 32), 2u);
  XCloseDisplay(dpy);
  EXPECT_EQ(g_close_seen.calls, 1);
  EXPECT_EQ(g_close_seen.display, dpy);
  EXPECT_TRUE(g_close_seen.pixmap_alive);

  XCloseDisplay(nullptr);
  EXPECT_EQ(g_close_seen.calls, 1) << "no display was open";
}

TEST(Registry, RequestCounterAndExtensions) {
  EXPECT_EQ(XNextRequest(nullptr), 0u);
  Display* dpy = XOpenDisplay(nullptr);
  EXPECT_EQ(XNextRequest(dpy), 1u);
  EXPECT_EQ(XNextRequest(dpy), 2u);
  // Set to 9 so that the zeros below prove the outputs are written even when the extension is
  // absent.
  int major = 9, event = 9, error = 9;
  EXPECT_EQ(XQueryExtension(dpy, "MIT-SHM", &major, &event, &error), False);
  EXPECT_EQ(major + event + error, 0);
  EXPECT_EQ(XQueryExtension(dpy, "XKEYBOARD", nullptr, nullptr, nullptr), False);
  XCloseDisplay(dpy);
  EXPECT_EQ(XFree(nullptr), 1);
}

TEST(Registry, ResizeKeepsTheTopLeftAndFillsWithTheBackground) {
  winx11::DrawableImpl record;
  record.background = 0xABCDEF;
  ASSERT_TRUE(winx11::make_dib(record, 2, 2));
  std::uint32_t old[] = {1, 2, 3, 4};
  std::copy(old, old + 4, record.bits);
  winx11::resize_dib(record, 3, 3);
  EXPECT_EQ(record.width, 3);
  // Rows are moved one by one because the row length grows from 2 to 3: the pixel with value 3, at
  // index 2 before, now starts the second row at index 3.
  EXPECT_EQ(
      std::vector<std::uint32_t>(record.bits, record.bits + 9),
      (std::vector<std::uint32_t>{1, 2, 0xABCDEF, 3, 4, 0xABCDEF, 0xABCDEF, 0xABCDEF, 0xABCDEF}));
  winx11::resize_dib(record, 1, 2);
  EXPECT_EQ(std::vector<std::uint32_t>(record.bits, record.bits + 2),
            (std::vector<std::uint32_t>{1, 3}));
  std::uint32_t* before = record.bits;
  winx11::resize_dib(record, 0, 5);
  winx11::resize_dib(record, 1, 2);
  EXPECT_EQ(record.bits, before) << "no size or the same size changes nothing";
  EXPECT_EQ(record.height, 2);
  EXPECT_FALSE(winx11::make_dib(record, 0, 3));
}

TEST(Registry, DisplayLockHoldsOffOtherThreads) {
  Display* dpy = XOpenDisplay(nullptr);
  XLockDisplay(dpy);
  XLockDisplay(dpy);  // recursive
  std::atomic<bool> done{false};
  std::thread other([&] {
    XCreatePixmap(dpy, 1, 1, 1, 32);
    done = true;
  });
  XUnlockDisplay(dpy);
  // Gives the other thread time to reach the lock. If it starts late, done is still false, so a
  // slow machine cannot make the check fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(done) << "still held once";
  XUnlockDisplay(dpy);
  other.join();
  EXPECT_TRUE(done);
  XCloseDisplay(dpy);
}

TEST(Widen, ConvertsUtf8AndReplacesEachBadSequence) {
  struct Case {
    const char* name;
    const char* text;
    int length;
    std::u16string expected;
  };
  // Bytes that began a valid sequence and broke off share one U+FFFD, as E2 82 does before z. C0
  // and AF can begin none, so each gets its own.
  const std::vector<Case> cases = {
      {"ascii", "abc", -1, u"abc"},
      {"two_byte", "h\xC3\xA9!", -1, u"h\u00E9!"},
      {"three_byte", "\xE2\x82\xAC", -1, u"\u20AC"},
      {"four_byte_becomes_a_pair", "\xF0\x9F\x98\x80", -1, u"\U0001F600"},
      {"stray_continuation", "a\x80z", -1, u"a\uFFFDz"},
      {"truncated_sequence", "\xE2\x82z", -1, u"\uFFFDz"},
      {"overlong", "\xC0\xAF", -1, u"\uFFFD\uFFFD"},
      {"surrogate_code_point", "\xED\xA0\x80", -1, u"\uFFFD\uFFFD\uFFFD"},
      {"length_cuts", "abcdef", 3, u"abc"},
      {"length_cuts_inside_a_sequence", "\xC3\xA9", 1, u"\uFFFD"},
      {"stops_at_zero", "ab\0cd", 5, u"ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(winx11::widen(c.text, c.length), c.expected) << c.name;
  EXPECT_EQ(winx11::widen(nullptr), u"");
}

}  // namespace
