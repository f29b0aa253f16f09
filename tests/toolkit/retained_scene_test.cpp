// The retained scene in each render mode on a headless window: arming, capturing, presenting
// whole or clipped, and every reason to decline so that the window redraws.
#include "tests/kit/display_fixture.h"
#include "toolkit/cache.h"

namespace {

constexpr int kWidth = 40, kHeight = 30;
constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

// The scene and the render mode are shared by the whole process, so SetUp gives each test retained
// mode and an empty, unarmed scene. Tests then paint the window red, capture, paint it blue and
// read which colour a present leaves.
class RetainedSceneTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    xf::render_mode_state() = xf::RenderMode::retained;
    xf::retained_scene() = {};
    window = make_window();
  }
  void TearDown() override {
    // Several tests switch the mode, and it would otherwise carry over into whatever runs next in
    // this process.
    xf::render_mode_state() = xf::RenderMode::retained;
    ToolkitTest::TearDown();
  }

  Window make_window() {
    Window w =
        XCreateSimpleWindow(dpy, OVXRootWindow(dpy, 0), 0, 0, kWidth, kHeight, 0, 0, 0xFFFFFF);
    XMapWindow(dpy, w);
    return w;
  }
  void fill(std::uint32_t colour) {
    XSetForeground(dpy, OVXDefaultGC(dpy, 0), colour);
    // Larger than any window used here, so the same call also covers the window after it grows to
    // 60 x 50.
    XFillRectangle(dpy, window, OVXDefaultGC(dpy, 0), 0, 0, 1000, 1000);
  }
  std::uint32_t pixel(int x, int y) {
    XImage* image = XGetImage(dpy, window, x, y, 1, 1, AllPlanes, ZPixmap);
    std::uint32_t value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return value;
  }
  // The first expose arms the scene and is answered by a full redraw, which captures.
  void first_redraw(std::uint32_t colour) {
    // This refused present is needed: a capture before it stores nothing.
    ASSERT_FALSE(xf::retained_present(dpy, window, 0, 0, kWidth, kHeight));
    fill(colour);
    xf::retained_capture(dpy, window);
  }

  Window window = 0;
};

TEST_F(RetainedSceneTest, RetainedModeAnswersLaterExposesWithTheWholeScene) {
  // The value 7 names no mode and must behave like retained.
  for (xf::RenderMode mode : {xf::RenderMode::retained, xf::RenderMode{7}}) {
    xf::render_mode_state() = mode;
    xf::retained_scene() = {};
    fill(kRed);
    xf::retained_capture(dpy, window);
    EXPECT_EQ(xf::retained_scene().pixmap, 0u) << "no capture before the first expose";

    EXPECT_FALSE(xf::retained_present(dpy, window, 0, 0, kWidth, kHeight));
    EXPECT_TRUE(xf::retained_scene().armed);
    xf::retained_capture(dpy, window);
    const xf::RetainedScene& scene = xf::retained_scene();
    EXPECT_NE(scene.pixmap, 0u);
    EXPECT_EQ(scene.width, kWidth);
    EXPECT_EQ(scene.height, kHeight);
    EXPECT_EQ(scene.window, window);
    EXPECT_TRUE(scene.valid);

    fill(kBlue);
    // Only one pixel is asked for, yet the far corners must turn red too: in this mode the whole
    // scene is copied back.
    EXPECT_TRUE(xf::retained_present(dpy, window, 5, 5, 1, 1));
    for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, kHeight - 1}, {20, 3}})
      EXPECT_EQ(pixel(x, y), kRed) << x << "," << y << " mode " << int(mode);
  }
}

TEST_F(RetainedSceneTest, DirtyModeCopiesBackOnlyTheClippedRectangle) {
  xf::render_mode_state() = xf::RenderMode::dirty;
  first_redraw(kRed);
  fill(kBlue);
  // From -10, 30 pixels reach up to 19, so clipping leaves columns and rows 0 to 19. Pixel 19 is
  // restored and pixel 20 stays blue.
  EXPECT_TRUE(xf::retained_present(dpy, window, -10, -10, 30, 30));
  EXPECT_EQ(pixel(0, 0), kRed);
  EXPECT_EQ(pixel(19, 19), kRed);
  EXPECT_EQ(pixel(20, 19), kBlue);
  EXPECT_EQ(pixel(19, 20), kBlue);

  fill(kBlue);
  // Lies wholly outside the 40 x 30 window. The answer is still true, since there is nothing for
  // the window to redraw.
  EXPECT_TRUE(xf::retained_present(dpy, window, 50, 50, 10, 10)) << "nothing left to copy";
  EXPECT_EQ(pixel(0, 0), kBlue);

  EXPECT_TRUE(xf::retained_present(dpy, window, 3, 3, 0, 5)) << "an empty rectangle";
  EXPECT_EQ(pixel(kWidth - 1, kHeight - 1), kRed) << "an empty rectangle restores everything";
}

TEST_F(RetainedSceneTest, ImmediateModeNeverCapturesNorPresents) {
  xf::render_mode_state() = xf::RenderMode::immediate;
  EXPECT_FALSE(xf::retained_present(dpy, window, 0, 0, kWidth, kHeight));
  fill(kRed);
  xf::retained_capture(dpy, window);
  EXPECT_EQ(xf::retained_scene().pixmap, 0u);
  // The earlier present and capture were made in immediate mode, so they must not have prepared a
  // scene.
  EXPECT_FALSE(xf::retained_present(dpy, window, 0, 0, kWidth, kHeight));

  xf::render_mode_state() = xf::RenderMode::retained;
  first_redraw(kRed);
  xf::render_mode_state() = xf::RenderMode::immediate;
  EXPECT_FALSE(xf::retained_present(dpy, window, 0, 0, kWidth, kHeight)) << "a valid scene too";
}

TEST_F(RetainedSceneTest, ResizeInvalidatesUntilACaptureAtTheNewSize) {
  first_redraw(kRed);
  const Pixmap old_pixmap = xf::retained_scene().pixmap;
  XResizeWindow(dpy, window, 60, 50);
  // The captured size is 40 x 30 and the window is now 60 x 50, so the present declines and marks
  // the scene invalid.
  EXPECT_FALSE(xf::retained_present(dpy, window, 0, 0, 60, 50));
  EXPECT_FALSE(xf::retained_scene().valid);

  // A capture reads the window's current pixels, so the window is painted before it.
  fill(kRed);
  xf::retained_capture(dpy, window);
  const xf::RetainedScene& scene = xf::retained_scene();
  EXPECT_NE(scene.pixmap, old_pixmap);
  EXPECT_EQ(scene.width, 60);
  EXPECT_EQ(scene.height, 50);
  EXPECT_TRUE(scene.valid);
  fill(kBlue);
  EXPECT_TRUE(xf::retained_present(dpy, window, 0, 0, 60, 50));
  EXPECT_EQ(pixel(59, 49), kRed);
}

TEST_F(RetainedSceneTest, AnotherOrHiddenWindowIsNotServed) {
  first_redraw(kRed);
  const Window other = make_window();
  EXPECT_FALSE(xf::retained_present(dpy, other, 0, 0, kWidth, kHeight));
  // There is a single scene: capturing the second window takes it over, after which the first
  // window is refused. No new arming is needed.
  xf::retained_capture(dpy, other);
  EXPECT_EQ(xf::retained_scene().window, other);
  EXPECT_TRUE(xf::retained_present(dpy, other, 0, 0, kWidth, kHeight));
  EXPECT_FALSE(xf::retained_present(dpy, window, 0, 0, kWidth, kHeight));

  XUnmapWindow(dpy, window);
  xf::retained_capture(dpy, window);
  EXPECT_EQ(xf::retained_scene().window, other) << "a window that is not viewable is not captured";
}

TEST_F(RetainedSceneTest, AFailedCopyLeavesTheSceneInvalid) {
  first_redraw(kRed);
  XFreePixmap(dpy, xf::retained_scene().pixmap);  // the pixmap keeps its id but loses its pixels
  fill(kBlue);
  // The copy is what fails, so the present reports false, drops the scene and leaves the window
  // blue for a redraw.
  EXPECT_FALSE(xf::retained_present(dpy, window, 0, 0, kWidth, kHeight));
  EXPECT_FALSE(xf::retained_scene().valid);
  EXPECT_EQ(pixel(0, 0), kBlue);

  // The window size has not changed, so the capture still targets the freed pixmap and cannot make
  // the scene valid again.
  xf::retained_capture(dpy, window);
  EXPECT_FALSE(xf::retained_scene().valid) << "a capture whose copy fails";
  EXPECT_FALSE(xf::retained_present(dpy, window, 0, 0, kWidth, kHeight));
}

TEST_F(RetainedSceneTest, ClosingTheDisplayEmptiesTheScene) {
  first_redraw(kRed);
  const Window old_window = window;
  const Pixmap old_pixmap = xf::retained_scene().pixmap;
  XCloseDisplay(dpy);
  const xf::RetainedScene& scene = xf::retained_scene();
  EXPECT_EQ(scene.pixmap, 0u);
  EXPECT_FALSE(scene.valid);
  EXPECT_FALSE(scene.armed);

  // Ids start again at 1, so the same ids now name a new window and a foreign pixmap.
  dpy = XOpenDisplay(nullptr);
  window = make_window();
  // Both asserts confirm that the old ids are really in use again. Without that, a scene still
  // holding stale ids could pass unnoticed.
  ASSERT_EQ(window, old_window);
  ASSERT_EQ(XCreatePixmap(dpy, window, kWidth, kHeight, 32), old_pixmap);
  fill(kBlue);
  EXPECT_FALSE(xf::retained_present(dpy, window, 0, 0, kWidth, kHeight)) << "the window redraws";
  EXPECT_EQ(pixel(0, 0), kBlue);
}

}  // namespace
