// The GC record: defaults, the value-mask table and the default GC's life.
#include "tests/kit/display_fixture.h"
#include "winx11/x11_internal.h"

namespace {

// Creates graphics contexts through the Xlib calls and reads the fields of the record behind the
// GC pointer directly. One test follows values from an XGCValues through the mask into that
// record. The other frees an ordinary GC and then the display's default one, after which drawing
// calls given a null GC have nothing to fall back on.
class GcTest : public DisplayTest {};

TEST_F(GcTest, ValueMaskCopiesOnlyTheNamedFields) {
  XGCValues v{};
  v.function = GXxor;
  v.foreground = 0x112233;
  v.background = 0x445566;
  v.line_width = 4;
  v.line_style = LineOnOffDash;
  v.cap_style = CapRound;
  v.join_style = JoinBevel;
  v.font = 7;
  v.clip_x_origin = 3;
  v.clip_y_origin = 5;
  v.arc_mode = ArcChord;
  v.fill_style = 2;
  GC all =
      XCreateGC(dpy, 1,
                GCFunction | GCForeground | GCBackground | GCLineWidth | GCLineStyle | GCCapStyle |
                    GCJoinStyle | GCFont | GCClipXOrigin | GCClipYOrigin | GCArcMode | (1UL << 8),
                &v);
  EXPECT_EQ(all->function, GXxor);
  EXPECT_EQ(all->foreground, 0x112233u);
  EXPECT_EQ(all->background, 0x445566u);
  EXPECT_EQ(all->line_width, 4);
  EXPECT_EQ(all->line_style, LineOnOffDash);
  EXPECT_EQ(all->cap_style, CapRound);
  EXPECT_EQ(all->join_style, JoinBevel);
  EXPECT_EQ(all->font, 7u);
  EXPECT_EQ(all->clip_x_origin, 3);
  EXPECT_EQ(all->clip_y_origin, 5);
  EXPECT_EQ(all->arc_mode, ArcChord);

  // v still holds the values set above, but this mask names just the foreground, so the other
  // expectations are defaults: line width 1, for instance, not the 4 in v.
  GC some = XCreateGC(dpy, 1, GCForeground, &v);
  EXPECT_EQ(some->foreground, 0x112233u);
  EXPECT_EQ(some->background, 0x00FFFFFFu) << "default kept";
  EXPECT_EQ(some->function, GXcopy);
  EXPECT_EQ(some->line_width, 1);
  EXPECT_EQ(some->arc_mode, ArcPieSlice);
  EXPECT_EQ(XChangeGC(dpy, some, GCForeground, nullptr), 0);
  EXPECT_EQ(XChangeGC(dpy, nullptr, GCForeground, &v), 0);
  EXPECT_EQ(XSetForeground(dpy, nullptr, 1), 1) << "setters accept a null gc";
}

TEST_F(GcTest, FreeingTheDefaultGcStopsDrawingWithANullGc) {
  Pixmap p = canvas(2, 2);
  GC own = make_gc();
  EXPECT_EQ(XFreeGC(dpy, own), 1);
  EXPECT_EQ(XFreeGC(dpy, own), 0) << "already freed";
  // Once the default GC is freed, its accessor returns null. A point drawn in the default black
  // would darken pixel (0, 0), so the final check for white shows that the call stopped before
  // painting.
  EXPECT_EQ(XFreeGC(dpy, OVXDefaultGC(dpy, 0)), 1);
  EXPECT_EQ(OVXDefaultGC(dpy, 0), nullptr);
  EXPECT_EQ(XDrawPoint(dpy, p, nullptr, 0, 0), 0);
  EXPECT_EQ(XDrawString(dpy, p, nullptr, 0, 0, "a", 1), 0);
  EXPECT_EQ(XCopyArea(dpy, p, p, nullptr, 0, 0, 1, 1, 1, 1), 0);
  EXPECT_EQ(pixel(p, 0, 0), kWhite);
}

}  // namespace
