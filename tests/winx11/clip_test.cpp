// Clipping by rectangles, by an empty list and by a bitmap mask, and its removal.
#include <climits>

#include "tests/kit/display_fixture.h"

namespace {

using Rows = std::vector<std::string>;

// Each test sets a clip on a GC, fills a canvas through it and compares the result with a drawn
// grid, where # marks a changed pixel and a dot an untouched one.
class ClipTest : public DisplayTest {
 protected:
  // Fills the whole canvas through gc and returns what changed.
  Rows fill_through(GC gc, int width, int height) {
    // A new canvas for each call keeps an earlier fill from showing in the next grid, so one GC
    // can be tried before and after its clip changes.
    Pixmap p = canvas(width, height);
    XFillRectangle(dpy, p, gc, 0, 0, width, height);
    return grid(p, width, height);
  }
};

TEST_F(ClipTest, RectanglesAreOffsetByTheClipOrigin) {
  GC gc = make_gc();
  XRectangle rects[] = {{1, 1, 2, 2}, {0, 0, 1, 1}};
  // The origin (1, 0) moves the first rectangle to columns 2 and 3 of rows 1 and 2, and the second
  // to the single pixel (1, 0).
  XSetClipRectangles(dpy, gc, 1, 0, rects, 2, Unsorted);
  EXPECT_EQ(fill_through(gc, 5, 4), (Rows{".#...", "..##.", "..##.", "....."}));
}

TEST_F(ClipTest, OverlappingRectanglesPaintOnce) {
  GC gc = make_gc(0x00FFFFFF);
  // Xor makes double painting visible: white over white gives black, and a second pass would turn
  // it white again. The rectangles share (1, 1) and (2, 1), so row 1 would then read "#..#."
  // instead of "####.".
  XSetFunction(dpy, gc, GXxor);
  XRectangle rects[] = {{0, 0, 3, 2}, {1, 1, 3, 2}};
  XSetClipRectangles(dpy, gc, 0, 0, rects, 2, Unsorted);
  EXPECT_EQ(fill_through(gc, 5, 4), (Rows{"###..", "####.", ".###.", "....."}));
}

TEST_F(ClipTest, EmptyListClipsEverythingUntilTheMaskIsRemoved) {
  GC gc = make_gc();
  // A list of no rectangles is a clip that lets nothing through, unlike None below, which means no
  // clip.
  XSetClipRectangles(dpy, gc, 0, 0, nullptr, 0, Unsorted);
  EXPECT_EQ(fill_through(gc, 3, 2), (Rows{"...", "..."}));
  Pixmap p = canvas(3, 2);
  XDrawLine(dpy, p, gc, 0, 0, 2, 1);
  XDrawString(dpy, p, gc, 0, 1, "x", 1);
  EXPECT_EQ(grid(p, 3, 2), (Rows{"...", "..."}));
  XSetClipMask(dpy, gc, None);
  EXPECT_EQ(fill_through(gc, 3, 2), (Rows{"###", "###"}));
}

TEST_F(ClipTest, BitmapMaskClipsToItsSetBitsAtTheOrigin) {
  // Each row starts a new byte and its lowest bit is the leftmost pixel: 0x05 sets columns 0 and
  // 2, 0x02 sets column 1. The origin (1, 1) then moves them to columns 1 and 3 of row 1 and
  // column 2 of row 2.
  const char bits[] = {0x05, 0x02};
  Pixmap mask = XCreateBitmapFromData(dpy, OVXRootWindow(dpy, 0), bits, 3, 2);
  GC gc = make_gc();
  XSetClipMask(dpy, gc, mask);
  XSetClipOrigin(dpy, gc, 1, 1);
  EXPECT_EQ(fill_through(gc, 5, 4), (Rows{".....", ".#.#.", "..#..", "....."}));
  // A freed mask names no pixels and so no clip.
  XFreePixmap(dpy, mask);
  EXPECT_EQ(fill_through(gc, 2, 1), (Rows{"##"}));
}

TEST_F(ClipTest, FarOriginsClipEverythingAway) {
  GC gc = make_gc();
  XRectangle r{0, 0, 100, 100};
  XSetClipRectangles(dpy, gc, INT_MAX, INT_MIN, &r, 1, Unsorted);
  EXPECT_EQ(fill_through(gc, 2, 1), (Rows{".."}));
}

TEST_F(ClipTest, ClipMaskThroughTheValueMaskReplacesRectangles) {
  GC gc = make_gc();
  XRectangle r{0, 0, 1, 1};
  XSetClipRectangles(dpy, gc, 0, 0, &r, 1, Unsorted);
  XGCValues v{};
  v.clip_mask = None;
  // Were the one-pixel rectangle still in force, the fill would give "#.".
  XChangeGC(dpy, gc, GCClipMask, &v);
  EXPECT_EQ(fill_through(gc, 2, 1), (Rows{"##"}));
}

TEST_F(ClipTest, ClipLimitsCopiesAndImages) {
  GC gc = make_gc();
  XRectangle r{1, 0, 2, 1};
  XSetClipRectangles(dpy, gc, 0, 0, &r, 1, Unsorted);
  Pixmap black = canvas(4, 1, 0);
  Pixmap copied = canvas(4, 1);
  XCopyArea(dpy, black, copied, gc, 0, 0, 4, 1, 0, 0);
  EXPECT_EQ(grid(copied, 4, 1), (Rows{".##."}));

  XImage* image = XGetImage(dpy, black, 0, 0, 4, 1, AllPlanes, ZPixmap);
  Pixmap put = canvas(4, 1);
  EXPECT_EQ(XPutImage(dpy, put, gc, image, 0, 0, 0, 0, 4, 1), 1);
  EXPECT_EQ(grid(put, 4, 1), (Rows{".##."}));
  Pixmap plain = canvas(4, 1);
  // A null GC carries no clip, so the whole row is written.
  EXPECT_EQ(XPutImage(dpy, plain, nullptr, image, 0, 0, 0, 0, 4, 1), 1);
  EXPECT_EQ(grid(plain, 4, 1), (Rows{"####"}));
  XDestroyImage(image);
}

}  // namespace
