// Pixel rules of the drawing primitives, checked on tiny pixmaps pixel by pixel.
#include <climits>
#include <functional>

#include "tests/kit/display_fixture.h"
#include "winx11/x11_internal.h"

namespace {

using Rows = std::vector<std::string>;

// Draws shapes through the Xlib calls onto small pixmaps and then compares whole pictures or
// chosen pixels with what the rules demand. In the text grids '#' is a black pixel and '.' a white
// one. The tests build on one another in subject: first the exact coverage of shapes, then extreme
// coordinates, arcs and polygons, pens, and finally raster functions. The XOR tests use the fact
// that a second painting cancels the first, which exposes pixels that a shape touches twice.
struct ShapeCase {
  const char* name;
  std::function<void(Display*, Drawable, GC)> draw;
  Rows expected;
};

class RasterTest : public DisplayTest {};

TEST_F(RasterTest, DefaultGcShapesCoverExactlyTheirPixels) {
  const std::vector<ShapeCase> cases = {
      {"point",
       [](Display* d, Drawable p, GC g) { XDrawPoint(d, p, g, 2, 1); },
       {".....", "..#..", ".....", "....."}},
      {"line_includes_its_end_point",
       [](Display* d, Drawable p, GC g) { XDrawLine(d, p, g, 0, 0, 3, 0); },
       {"####.", ".....", ".....", "....."}},
      {"diagonal_line",
       [](Display* d, Drawable p, GC g) { XDrawLine(d, p, g, 0, 0, 3, 3); },
       {"#....", ".#...", "..#..", "...#."}},
      {"zero_length_line_is_one_pixel",
       [](Display* d, Drawable p, GC g) { XDrawLine(d, p, g, 4, 3, 4, 3); },
       {".....", ".....", ".....", "....#"}},
      {"rectangle_outline_is_one_larger",
       [](Display* d, Drawable p, GC g) { XDrawRectangle(d, p, g, 1, 0, 2, 2); },
       {".###.", ".#.#.", ".###.", "....."}},
      {"fill_is_exact",
       [](Display* d, Drawable p, GC g) { XFillRectangle(d, p, g, 1, 1, 2, 2); },
       {".....", ".##..", ".##..", "....."}},
      {"fill_clipped_to_the_drawable",
       [](Display* d, Drawable p, GC g) { XFillRectangle(d, p, g, -1, 2, 3, 9); },
       {".....", ".....", "##...", "##..."}},
      {"lines_relative_to_previous",
       [](Display* d, Drawable p, GC g) {
         // Each point is an offset from the one before it, so the path visits (0, 0), (2, 0) and
         // (2, 2).
         XPoint pts[] = {{0, 0}, {2, 0}, {0, 2}};
         XDrawLines(d, p, g, pts, 3, CoordModePrevious);
       },
       {"###..", "..#..", "..#..", "....."}},
      {"points_relative_to_previous",
       [](Display* d, Drawable p, GC g) {
         // The offsets add up to the points (1, 1), (3, 2) and (2, 3).
         XPoint pts[] = {{1, 1}, {2, 1}, {-1, 1}};
         XDrawPoints(d, p, g, pts, 3, CoordModePrevious);
       },
       {".....", ".#...", "...#.", "..#.."}},
      {"filled_square_polygon_includes_its_outline",
       [](Display* d, Drawable p, GC g) {
         // Corners at 1 and 3 give three painted columns, since the outline belongs to the
         // polygon. A filled rectangle of width 2 would cover two.
         XPoint pts[] = {{1, 0}, {3, 0}, {3, 2}, {1, 2}};
         XFillPolygon(d, p, g, pts, 4, Convex, CoordModeOrigin);
       },
       {".###.", ".###.", ".###.", "....."}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pixmap p = canvas(5, 4);
    // A null GC selects the display's default GC, which draws in black with a line width of 1.
    c.draw(dpy, p, nullptr);
    EXPECT_EQ(grid(p, 5, 4), c.expected);
  }
}

TEST_F(RasterTest, CallsRefuseUnknownDrawablesAndShortPointLists) {
  Pixmap p = canvas(4, 4);
  XPoint pts[] = {{0, 0}, {1, 1}};
  EXPECT_EQ(XDrawPoint(dpy, 0, nullptr, 0, 0), 0);
  EXPECT_EQ(XDrawLine(dpy, 99, nullptr, 0, 0, 1, 1), 0);
  // p + 1 is the id the next pixmap would get, so it names no drawable yet.
  EXPECT_EQ(XFillRectangle(dpy, p + 1, nullptr, 0, 0, 1, 1), 0);
  EXPECT_EQ(XDrawLines(dpy, p, nullptr, pts, 1, CoordModeOrigin), 0);
  EXPECT_EQ(XFillPolygon(dpy, p, nullptr, pts, 2, Complex, CoordModeOrigin), 0);
  // An empty list succeeds even though drawable 99 does not exist. Null points are treated
  // differently by call: XDrawPoints returns 1 and draws nothing, while XDrawLines returns 0.
  EXPECT_EQ(XDrawRectangles(dpy, 99, nullptr, nullptr, 0), 1);
  EXPECT_EQ(XDrawPoints(dpy, p, nullptr, nullptr, 3, CoordModeOrigin), 1);
  EXPECT_EQ(XDrawLines(dpy, p, nullptr, nullptr, 3, CoordModeOrigin), 0);
  EXPECT_EQ(grid(p, 4, 4), Rows(4, "...."));
}

TEST_F(RasterTest, HugeSizesCostOnlyThePixelsTheyTouch) {
  // A width computed as 0 - 1 wraps to the largest unsigned value.
  Pixmap p = canvas(5, 4);
  // The width must stay a large unsigned value. Read as a signed int it would be -1, and the
  // outline would run to the left instead of past the right edge.
  EXPECT_EQ(XDrawRectangle(dpy, p, nullptr, 1, 1, 0xFFFFFFFFu, 1), 1);
  EXPECT_EQ(XDrawLine(dpy, p, nullptr, -1000000, -1000000, 1000000, 1000000), 1);
  EXPECT_EQ(XDrawArc(dpy, p, nullptr, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 90 * 64), 1);
  EXPECT_EQ(XFillArc(dpy, p, nullptr, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 360 * 64), 1);
  EXPECT_EQ(XFillArc(dpy, p, nullptr, INT_MIN, INT_MIN, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 90 * 64), 1);
  // The horizontal distance between these end points does not fit in an int, so clipping needs
  // wider arithmetic.
  EXPECT_EQ(XDrawLine(dpy, p, nullptr, INT_MIN, 0, INT_MAX, 3), 1);
  EXPECT_EQ(XFillRectangle(dpy, p, nullptr, INT_MAX, INT_MAX, 0xFFFFFFFFu, 9), 1);
  GC dashed = make_gc();
  XSetLineAttributes(dpy, dashed, 2, LineOnOffDash, CapButt, JoinMiter);
  EXPECT_EQ(XDrawRectangle(dpy, p, dashed, 1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu), 1);
  // p has been painted over by the calls above, so the two shapes with a known result are repeated
  // on a fresh canvas.
  Pixmap q = canvas(5, 4);
  XDrawRectangle(dpy, q, nullptr, 1, 1, 0xFFFFFFFFu, 1);
  XDrawLine(dpy, q, nullptr, -1000000, -1000000, 1000000, 1000000);
  // The rectangle's top and bottom edges fill rows 1 and 2 from x = 1 to the canvas edge. The
  // two-million-pixel diagonal adds just (0, 0) and (3, 3), as its other two visible pixels are
  // already black.
  EXPECT_EQ(grid(q, 5, 4), (Rows{"#....", ".####", ".####", "...#."}));
}

// Filled arcs on a 21 x 21 box centred on (10, 10), sampled in the middle of each quadrant.
struct QuadrantCase {
  const char* name;
  // Angles are in 64ths of a degree, with 0 at three o'clock and positive values running
  // counterclockwise. angle2 is the sweep from angle1, not an end angle.
  int angle1, angle2;
  bool upper_right, upper_left, lower_left, lower_right;
};

TEST_F(RasterTest, PiesFillTheQuadrantsTheySweep) {
  // The last case sweeps 400 degrees clockwise; more than a full turn must fill the whole ellipse
  // and not just the 40 degrees left over.
  const std::vector<QuadrantCase> cases = {
      {"first_quadrant", 0, 90 * 64, true, false, false, false},
      {"second_quadrant", 90 * 64, 90 * 64, false, true, false, false},
      {"third_quadrant", 180 * 64, 90 * 64, false, false, true, false},
      {"fourth_quadrant", 270 * 64, 90 * 64, false, false, false, true},
      {"negative_sweep_runs_clockwise", 0, -90 * 64, false, false, false, true},
      {"negative_from_top", 90 * 64, -90 * 64, true, false, false, false},
      {"three_quarters", 90 * 64, 270 * 64, false, true, true, true},
      {"full_circle", 0, 360 * 64, true, true, true, true},
      {"beyond_full_circle", 45 * 64, -400 * 64, true, true, true, true},
  };
  for (const QuadrantCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pixmap p = canvas(21, 21);
    XFillArc(dpy, p, nullptr, 0, 0, 20, 20, c.angle1, c.angle2);
    // The samples are 5 pixels from the centre on both axes, a distance of about 7.1. That keeps
    // them inside the radius of 10 and away from the quadrant borders, where rounding could
    // decide.
    EXPECT_EQ(pixel(p, 15, 5) == 0, c.upper_right);
    EXPECT_EQ(pixel(p, 5, 5) == 0, c.upper_left);
    EXPECT_EQ(pixel(p, 5, 15) == 0, c.lower_left);
    EXPECT_EQ(pixel(p, 15, 15) == 0, c.lower_right);
    EXPECT_EQ(pixel(p, 0, 0), kWhite) << "corners lie outside every ellipse";
    EXPECT_EQ(pixel(p, 20, 20), kWhite);
  }
}

TEST_F(RasterTest, FullCircleArcIsAnOutlineThroughTheBoxEdges) {
  Pixmap p = canvas(21, 21);
  XDrawArc(dpy, p, nullptr, 0, 0, 20, 20, 0, 360 * 64);
  for (auto [x, y] : {std::pair{10, 0}, {0, 10}, {20, 10}, {10, 20}})
    EXPECT_EQ(pixel(p, x, y), 0u) << x << "," << y;
  EXPECT_EQ(pixel(p, 10, 10), kWhite);
  // At about 7.1 pixels from the centre, (5, 5) is well inside the ring of radius 10, so it would
  // turn black if the arc were filled.
  EXPECT_EQ(pixel(p, 5, 5), kWhite);
}

TEST_F(RasterTest, OpenArcDrawsOnlyItsSweep) {
  Pixmap p = canvas(21, 21);
  XDrawArc(dpy, p, nullptr, 0, 0, 20, 20, 0, 90 * 64);
  // The sweep starts at three o'clock, (20, 10), and ends at twelve o'clock, (10, 0), with both
  // ends painted.
  EXPECT_EQ(pixel(p, 20, 10), 0u);
  EXPECT_EQ(pixel(p, 10, 0), 0u);
  EXPECT_EQ(pixel(p, 0, 10), kWhite);
  EXPECT_EQ(pixel(p, 10, 20), kWhite);
  EXPECT_EQ(pixel(p, 15, 5), kWhite) << "an arc has no interior";
}

TEST_F(RasterTest, ChordLeavesTheCentreSideOfItsChordEmpty) {
  GC gc = make_gc();
  XGCValues v{};
  v.arc_mode = ArcChord;
  XChangeGC(dpy, gc, GCArcMode, &v);
  Pixmap chord = canvas(21, 21), pie = canvas(21, 21);
  XFillArc(dpy, chord, gc, 0, 0, 20, 20, 0, 90 * 64);
  XFillArc(dpy, pie, nullptr, 0, 0, 20, 20, 0, 90 * 64);
  // The chord joins (20, 10) and (10, 0), the line where x - y is 10. At (17, 4) the difference is
  // 13, between chord and arc, so it is filled. At (11, 7) it is 4, on the centre's side, which
  // belongs to the pie but not to the chord shape.
  EXPECT_EQ(pixel(chord, 17, 4), 0u);
  EXPECT_EQ(pixel(chord, 11, 7), kWhite);
  EXPECT_EQ(pixel(pie, 11, 7), 0u);
}

TEST_F(RasterTest, ArcPointsAreRadialPointsOnTheBox) {
  struct Case {
    int x, y, w, h, a1, a2;
    platform::Point start, end;
  };
  // The start lies at angle a1 and the end at a1 + a2. In the third case the box centre is (7,
  // 14), so 180 degrees gives (2, 14) and 270 degrees gives (7, 24), with y growing downwards. A
  // sweep of 1/64 degree rounds to the start point, so the end is moved by one pixel; a sweep of 0
  // keeps both points equal.
  const std::vector<Case> cases = {
      {0, 0, 10, 10, 0, 90 * 64, {10, 5}, {5, 0}},
      {0, 0, 10, 10, 90 * 64, 90 * 64, {5, 0}, {0, 5}},
      {2, 4, 10, 20, 180 * 64, 90 * 64, {2, 14}, {7, 24}},
      {0, 0, 10, 10, 0, 1, {10, 5}, {11, 5}},  // equal points would mean a full ellipse
      {0, 0, 10, 10, 0, 0, {10, 5}, {10, 5}},
  };
  for (const Case& c : cases) {
    platform::Point start, end;
    winx11::arc_points(c.x, c.y, c.w, c.h, c.a1, c.a2, start, end);
    EXPECT_EQ(start.x, c.start.x);
    EXPECT_EQ(start.y, c.start.y);
    EXPECT_EQ(end.x, c.end.x);
    EXPECT_EQ(end.y, c.end.y);
  }
}

TEST_F(RasterTest, PolygonFillsByAlternation) {
  // A five-pointed star drawn in one stroke: its centre is crossed twice, so it stays empty.
  Pixmap p = canvas(41, 41);
  // The path closes from the last point back to the first. A winding rule would fill the centre,
  // so the white pixel at (20, 24) tells the two rules apart.
  XPoint star[] = {{20, 0}, {32, 40}, {0, 14}, {40, 14}, {8, 40}};
  XFillPolygon(dpy, p, nullptr, star, 5, Complex, CoordModeOrigin);
  EXPECT_EQ(pixel(p, 20, 24), kWhite);
  EXPECT_EQ(pixel(p, 20, 6), 0u) << "top point";
  EXPECT_EQ(pixel(p, 5, 15), 0u) << "left point";
  EXPECT_EQ(pixel(p, 0, 0), kWhite);
}

TEST_F(RasterTest, WidePensFollowWidthCapsAndJoins) {
  struct Case {
    const char* name;
    int cap;
    bool beyond_end;  // pixel (1, 5), left of the start point (2, 5)
  };
  // A pen of width 3 centred on row 5 covers rows 4 to 6. Round and projecting caps reach one
  // pixel past the start at x = 2, which paints (1, 5) but not (0, 5); a butt cap stops at the
  // start.
  for (const Case& c : {Case{"butt", CapButt, false}, Case{"projecting", CapProjecting, true},
                        Case{"round", CapRound, true}}) {
    SCOPED_TRACE(c.name);
    Pixmap p = canvas(14, 11);
    GC gc = make_gc();
    XSetLineAttributes(dpy, gc, 3, LineSolid, c.cap, JoinMiter);
    XDrawLine(dpy, p, gc, 2, 5, 10, 5);
    EXPECT_EQ(grid(p, 14, 11)[3], "..............");
    for (int row : {4, 5, 6}) EXPECT_EQ(pixel(p, 6, row), 0u) << row;
    EXPECT_EQ(grid(p, 14, 11)[7], "..............");
    EXPECT_EQ(pixel(p, 1, 5) == 0, c.beyond_end);
    EXPECT_EQ(pixel(p, 0, 5), kWhite);
  }
  // A wide rectangle outline: a miter join fills the corner, a bevel join cuts it.
  for (auto [join, corner] : {std::pair{JoinMiter, true}, {JoinBevel, false}}) {
    Pixmap p = canvas(20, 20);
    GC gc = make_gc();
    XSetLineAttributes(dpy, gc, 5, LineSolid, CapButt, join);
    XDrawRectangle(dpy, p, gc, 5, 5, 9, 9);
    EXPECT_EQ(pixel(p, 3, 3) == 0, corner) << join;
    EXPECT_EQ(pixel(p, 10, 3), 0u);
    EXPECT_EQ(pixel(p, 10, 10), kWhite) << "outline mode never fills";
  }
}

TEST_F(RasterTest, DashedPenLeavesGapsAlongTheLine) {
  Pixmap p = canvas(60, 3);
  GC gc = make_gc();
  XSetLineAttributes(dpy, gc, 1, LineOnOffDash, CapButt, JoinMiter);
  XDrawLine(dpy, p, gc, 0, 1, 59, 1);
  std::string row = grid(p, 60, 3)[1];
  EXPECT_EQ(row[0], '#');
  EXPECT_NE(row.find('.'), std::string::npos);
  EXPECT_GT(std::count(row.begin(), row.end(), '#'), 30);
  // The gaps repeat: there are several dashes, not one break.
  int dashes = 0;
  // A dash is counted at its first pixel, one that opens the row or follows a gap; "##..##" would
  // count as two.
  for (std::size_t i = 0; i < row.size(); ++i)
    if (row[i] == '#' && (i == 0 || row[i - 1] == '.')) ++dashes;
  EXPECT_GE(dashes, 3);
  EXPECT_EQ(grid(p, 60, 3)[0], std::string(60, '.'));
}

TEST_F(RasterTest, RasterFunctionsCombineWithThePixelsBeneath) {
  constexpr std::uint32_t kBelow = 0x123456, kInk = 0x0F0FF0;
  struct Case {
    int function;
    std::uint32_t result;
  };
  // GXxor gives 0x1D3BA6 here and GXinvert gives 0xEDCBA9, its top byte masked off. A true AND
  // would give 0x020450, so expecting the plain ink shows that GXand falls back to copying.
  const std::vector<Case> cases = {
      {GXcopy, kInk}, {GXxor, kBelow ^ kInk}, {GXinvert, ~kBelow & 0xFFFFFF},
      {GXclear, 0},   {GXset, 0xFFFFFF},      {GXnoop, kBelow},
      {GXand, kInk},  // functions without a mapping copy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    GC gc = make_gc(kInk);
    XSetFunction(dpy, gc, c.function);
    Pixmap p = canvas(4, 4, kBelow);
    XFillRectangle(dpy, p, gc, 0, 0, 2, 2);
    XDrawPoint(dpy, p, gc, 3, 3);
    XDrawLine(dpy, p, gc, 0, 3, 1, 3);
    // An arc of zero width and height still paints one pixel. The four shapes share no pixel, so
    // each expectation below tests a single call.
    XFillArc(dpy, p, gc, 2, 0, 0, 0, 0, 360 * 64);
    EXPECT_EQ(pixel(p, 1, 1), c.result) << "fill";
    EXPECT_EQ(pixel(p, 3, 3), c.result) << "point";
    EXPECT_EQ(pixel(p, 1, 3), c.result) << "line end";
    EXPECT_EQ(pixel(p, 2, 0), c.result) << "arc";
    EXPECT_EQ(pixel(p, 2, 2), kBelow) << "untouched";
  }
}

TEST_F(RasterTest, XorDrawingTwiceRestoresThePixels) {
  GC gc = make_gc(0x00FF8040);
  XSetFunction(dpy, gc, GXxor);
  Pixmap p = canvas(24, 24);
  // Line i covers the pixels where x + y is i, each line in its own colour, so that the XOR runs
  // over varied values and not over a plain background.
  for (int i = 0; i < 24; ++i) XDrawLine(dpy, p, make_gc(0x010203 * i), i, 0, 0, i);
  const std::vector<std::uint32_t> before = words(p, 24, 24);
  XGCValues wide{};
  wide.line_width = 3;
  GC wide_gc = XCreateGC(dpy, p, GCLineWidth, &wide);
  XSetForeground(dpy, wide_gc, 0x00FF8040);
  XSetFunction(dpy, wide_gc, GXxor);
  XPoint path[] = {{1, 1}, {20, 3}, {4, 18}};
  // XOR with the same ink twice gives back the old value, whatever the order and overlap of the
  // shapes. The check after the first round guards against a pass in which nothing was drawn.
  for (int round = 0; round < 2; ++round) {
    XDrawLine(dpy, p, gc, 0, 0, 23, 17);
    XDrawLines(dpy, p, gc, path, 3, CoordModeOrigin);
    XDrawRectangle(dpy, p, gc, 2, 2, 15, 9);
    XDrawArc(dpy, p, gc, 3, 3, 17, 12, 30 * 64, 200 * 64);
    XFillArc(dpy, p, gc, 1, 5, 12, 12, 0, 300 * 64);
    XFillPolygon(dpy, p, gc, path, 3, Complex, CoordModeOrigin);
    XDrawLines(dpy, p, wide_gc, path, 3, CoordModeOrigin);
    if (round == 0) {
      EXPECT_NE(words(p, 24, 24), before);
    }
  }
  EXPECT_EQ(words(p, 24, 24), before);
}

TEST_F(RasterTest, XorPaintsEachPixelOfAShapeOnce) {
  // White XOR-ed onto black equals white copied, unless some pixel is painted twice.
  struct Case {
    const char* name;
    int width, cap;
    std::function<void(Display*, Drawable, GC)> draw;
  };
  // The last point repeats the first, so pixel (1, 1) is both start and end of the path. Painting
  // it twice would turn it black again under XOR.
  auto closed_lines = [](Display* d, Drawable p, GC g) {
    XPoint pts[] = {{1, 1}, {8, 1}, {8, 8}, {1, 8}, {1, 1}};
    XDrawLines(d, p, g, pts, 5, CoordModeOrigin);
  };
  // With a round or projecting cap the end pixel (9, 5) already lies under the pen's shape, so it
  // must not be added separately.
  auto line = [](Display* d, Drawable p, GC g) { XDrawLine(d, p, g, 2, 5, 9, 5); };
  const std::vector<Case> cases = {
      {"closed_path_returns_to_its_end", 1, CapButt, closed_lines},
      {"wide_closed_path", 3, CapButt, closed_lines},
      {"butt_line", 3, CapButt, line},
      {"round_cap_covers_the_end", 3, CapRound, line},
      {"projecting_cap_covers_the_end", 3, CapProjecting, line},
      {"pie", 1, CapButt,
       [](Display* d, Drawable p, GC g) { XFillArc(d, p, g, 1, 1, 8, 8, 0, 270 * 64); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both canvases start black: one XOR with white leaves white, and a second one goes back to
    // black, while copying twice stays white. A difference therefore marks a pixel painted an even
    // number of times.
    Pixmap copied = canvas(11, 11, 0), xored = canvas(11, 11, 0);
    GC copy_gc = make_gc(kWhite), xor_gc = make_gc(kWhite);
    XSetFunction(dpy, xor_gc, GXxor);
    for (GC gc : {copy_gc, xor_gc})
      XSetLineAttributes(dpy, gc, c.width, LineSolid, c.cap, JoinMiter);
    c.draw(dpy, copied, copy_gc);
    c.draw(dpy, xored, xor_gc);
    EXPECT_EQ(words(xored, 11, 11), words(copied, 11, 11));
  }
}

TEST_F(RasterTest, ADrawingCallLeavesNoStateBehind) {
  // A clipped XOR GC followed by the default GC: the default GC must draw plainly everywhere.
  GC gc = make_gc(0x00FFFFFF);
  XSetFunction(dpy, gc, GXxor);
  XRectangle r{0, 0, 1, 1};
  XSetClipRectangles(dpy, gc, 0, 0, &r, 1, Unsorted);
  Pixmap p = canvas(3, 3);
  // The clip limits this fill to pixel (0, 0), where white XOR white gives black. The next fill
  // must blacken all nine pixels: a clip left in force would spare eight of them, and a leftover
  // XOR with black ink would change nothing.
  XFillRectangle(dpy, p, gc, 0, 0, 3, 3);
  XFillRectangle(dpy, p, nullptr, 0, 0, 3, 3);
  EXPECT_EQ(words(p, 3, 3), std::vector<std::uint32_t>(9, 0u));
}

}  // namespace
