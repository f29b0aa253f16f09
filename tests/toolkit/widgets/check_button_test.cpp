// The check button: toggles by click and key, the order of its callbacks, set_active, and the
// box with its mark, dash and label in both looks.
#include "toolkit/widgets/check_button.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/kit/widget_fixture.h"
#include "toolkit/drawing.h"

namespace {

// Not white, so the fill can be told from the blank canvas; it has to match the Srgb the tests put
// in box_color.
constexpr std::uint32_t kBox = 0x00FAF0C8;  // the test's box_color 250, 240, 200

struct Step {
  char kind;  // 'p' press, 'r' release, 'k' key, 'd' disable
  int x = 0, y = 0;
  unsigned long code = 0;  // mouse button, or keysym for 'k'
  bool consumed = false;
};

// run() places the check button, hooks both callbacks to `calls` and plays the steps, so one list
// shows which callbacks ran and in what order. With no steps it is the set-up for tests that call
// the methods themselves. The picture tests paint the expected box, mark and label on a second
// pixmap with the helpers below and compare it with what the widget drew.
class CheckButtonTest : public WidgetTest {
 protected:
  // Runs the steps on a 100 x 30 check button at (10, 10), its callbacks noted in `calls`.
  std::vector<std::string> run(GtkCheckButton& check, const std::vector<Step>& steps) {
    calls.clear();
    place(check, 10, 10, 110, 40);
    // Both callbacks capture the fixture rather than a local, so they stay usable after run()
    // returns and later calls on the widget are still noted.
    check.on_toggled = [this](bool v) { calls.push_back(v ? "toggled on" : "toggled off"); };
    check.on_click = [this] { calls.push_back("click"); };
    for (const Step& s : steps) {
      SCOPED_TRACE(std::string(1, s.kind) + " " + std::to_string(s.x) + "," + std::to_string(s.y));
      switch (s.kind) {
        case 'p': EXPECT_EQ(check.on_button_press(s.x, s.y, unsigned(s.code)), s.consumed); break;
        case 'r': EXPECT_EQ(check.on_button_release(s.x, s.y, unsigned(s.code)), s.consumed); break;
        case 'k': EXPECT_EQ(check.on_key(s.code, ""), s.consumed); break;
        case 'd': check.enabled = false; break;
      }
    }
    return calls;
  }

  std::vector<std::string> calls;

  GC line_gc(std::uint32_t colour, int width) {
    XGCValues v{};
    v.foreground = colour;
    v.line_width = width;
    // A GC can be used on drawables of the same screen and depth as the one it was made for, so
    // the root window does for pixmaps of its depth.
    return XCreateGC(dpy, OVXRootWindow(dpy, 0), GCForeground | GCLineWidth, &v);
  }
  // The expected box at (bx, by) in the flat look, with its mark ('v'), dash ('-') or neither.
  void flat_box(Pixmap p, int bx, int by, char mark, std::uint32_t ink = kText) {
    // The fill covers 15 x 15 pixels and the outline 16 x 16, with its left and top lines lying on
    // the fill, so the outline has to come second.
    XFillRectangle(dpy, p, make_gc(kBox), bx, by, 15, 15);
    XDrawRectangle(dpy, p, make_gc(kBorder), bx, by, 15, 15);
    mark_in(p, bx, by, mark, ink);
  }
  void mark_in(Pixmap p, int bx, int by, char mark, std::uint32_t ink = kText) {
    // For a box at (12, 17) this is the point (19, 24). The dash then runs from (15, 24) to (24,
    // 24), the mark from (14, 24) down to (18, 29) and up to (24, 19).
    const int cx = bx + 7, my = by + 7;
    if (mark == '-') XDrawLine(dpy, p, line_gc(ink, 2), bx + 3, my, bx + 12, my);
    if (mark == 'v') {
      XDrawLine(dpy, p, line_gc(ink, 2), cx - 5, my, cx - 1, my + 5);
      XDrawLine(dpy, p, line_gc(ink, 2), cx - 1, my + 5, cx + 5, my - 5);
    }
  }
  void text_at(Pixmap p, int x, int baseline, const char* s, std::uint32_t colour = kText) {
    GC g = make_gc(colour);
    XSetFont(dpy, g, styles.items[0].font->fid);
    XDrawString(dpy, p, g, x, baseline, s, int(std::strlen(s)));
  }
};

// A new check button is active, so the first toggle reports "toggled off", followed by the click.
// Unlike GtkButton it consumes a release of button 3 while pressed, yet the press goes on. In the
// case with Return and space that press is still held, so the keys toggle twice while `pressed`
// stays true. The right edge is at 110, which makes 111 the first column outside.
TEST_F(CheckButtonTest, TogglesOnAReleaseOfButtonOneInsideAfterAPressInside) {
  const std::vector<std::string> toggled{"toggled off", "click"};
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> calls;
    bool pressed;
  } cases[] = {
      {"press and release inside",
       {{'p', 50, 20, 1, true}, {'r', 60, 25, 1, true}},
       toggled,
       false},
      {"release outside", {{'p', 50, 20, 1, true}, {'r', 5, 25, 1, true}}, {}, false},
      {"press outside", {{'p', 111, 20, 1, false}}, {}, false},
      {"press of button 2", {{'p', 50, 20, 2, false}}, {}, false},
      {"release of button 3 while not pressed", {{'r', 50, 20, 3, false}}, {}, false},
      {"release of button 3 while pressed is taken and changes nothing",
       {{'p', 50, 20, 1, true}, {'r', 50, 20, 3, true}},
       {},
       true},
      {"and the press goes on to a click",
       {{'p', 50, 20, 1, true}, {'r', 50, 20, 3, true}, {'r', 50, 20, 1, true}},
       toggled,
       false},
      {"disabled", {{'d'}, {'p', 50, 20, 1, false}, {'r', 50, 20, 1, false}}, {}, false},
      {"disabled while held down",
       {{'p', 50, 20, 1, true}, {'d'}, {'r', 50, 20, 1, true}},
       {},
       false},
      {"Return without focus", {{'k', 0, 0, XK_Return, false}}, {}, false},
      {"Return and space after a press",
       {{'p', 50, 20, 1, true},
        {'r', 50, 20, 3, true},
        {'k', 0, 0, XK_Return, true},
        {'k', 0, 0, XK_space, true}},
       {"toggled off", "click", "toggled on", "click"},
       true},
      {"keypad Enter is not a button key",
       {{'p', 50, 20, 1, true}, {'k', 0, 0, XK_KP_Enter, false}},
       {},
       true},
      {"focused but disabled",
       {{'p', 50, 20, 1, true}, {'d'}, {'k', 0, 0, XK_space, false}},
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkCheckButton check;
    EXPECT_EQ(run(check, c.steps), c.calls);
    // A toggle leaves two entries, so 0 or 4 entries mean an even number of toggles and the
    // initial state, and 2 mean inactive.
    EXPECT_EQ(check.active, c.calls.size() % 4 == 0);
    EXPECT_EQ(check.pressed, c.pressed);
  }
}

TEST_F(CheckButtonTest, SetActiveTellsOnToggledOnlyOfAChangeAndNeverClicks) {
  GtkCheckButton check;
  run(check, {});
  check.inconsistent = true;
  // Setting the value it already has is no change: on_toggled stays silent and even the dash is
  // kept.
  check.set_active(true);  // already active
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(check.inconsistent);
  check.set_active(false);
  EXPECT_EQ(calls, std::vector<std::string>{"toggled off"});
  EXPECT_FALSE(check.inconsistent);
  EXPECT_FALSE(check.active);
}

TEST_F(CheckButtonTest, EveryToggleClearsTheDash) {
  GtkCheckButton check;
  run(check, {});
  check.has_focus = true;
  // The dash does not decide the direction. `active` is still true beneath it, so the first toggle
  // goes to false and the second, again from a dash, back to true.
  check.inconsistent = true;
  EXPECT_TRUE(check.on_key(XK_space, nullptr));
  EXPECT_FALSE(check.inconsistent);
  EXPECT_FALSE(check.active);
  EXPECT_EQ(calls, (std::vector<std::string>{"toggled off", "click"}));
  check.on_toggled = nullptr;  // callbacks may be empty
  check.on_click = nullptr;
  check.inconsistent = true;
  EXPECT_TRUE(check.on_key(XK_Return, nullptr));
  EXPECT_FALSE(check.inconsistent);
  EXPECT_TRUE(check.active);
}

// The box is 15 x 15, two pixels in from its side, centred in the height: at (12, 17) on the
// left or at x1 - 17 on the right, with the mark drawn in lines of width 2.
TEST_F(CheckButtonTest, FlatBoxHoldsTheMarkOrTheDashAndTheLabelSitsBesideIt) {
  XFontStruct* font = use_font();
  const int baseline = 10 + (30 + font->ascent - font->descent) / 2;
  struct Case {
    const char* name;
    bool active, inconsistent, enabled, focus;
    // Only 1 puts the box on the right; the last case shows that 2 is treated like 0.
    int indicator_pos;
    char mark;
  } cases[] = {
      {"checked", true, false, true, false, 0, 'v'},
      {"unchecked", false, false, true, false, 0, ' '},
      {"inconsistent wins over checked", true, true, true, false, 0, '-'},
      {"inconsistent", false, true, true, false, 0, '-'},
      {"disabled", true, false, false, false, 0, 'v'},
      {"focused", false, false, true, true, 0, ' '},
      {"box on the right", true, false, true, false, 1, 'v'},
      {"position 2 is the left", true, false, true, false, 2, 'v'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target = canvas(kWidth, kHeight);
    GtkCheckButton check;
    place(check, 10, 10, 110, 40);
    check.text = "JSON";
    check.box_color = Srgb{250, 240, 200};
    check.active = c.active;
    check.inconsistent = c.inconsistent;
    check.enabled = c.enabled;
    check.has_focus = c.focus;
    check.indicator_pos = c.indicator_pos;
    check.draw();

    Pixmap expected = reference();
    // Disabling turns the mark and the label grey, while the box keeps its fill and frame colours.
    const std::uint32_t ink = c.enabled ? kText : 0x008C8C8C;
    const bool right = c.indicator_pos == 1;
    flat_box(expected, right ? 93 : 12, 17, c.mark, ink);
    // Beside a box on the left the label starts 6 pixels after the fill, 12 + 15 + 6 = 33; with
    // the box on the right it starts 2 pixels in from the left edge.
    text_at(expected, right ? 12 : 33, baseline, "JSON", ink);
    // The focus ring runs round the whole widget, not round the box.
    if (c.focus) XDrawRectangle(dpy, expected, make_gc(kBorder), 10, 10, 100, 30);
    EXPECT_TRUE(same_pixels(target, expected));
  }
}

// The box at (2, 1) of a 40 x 17 check button: frame '#', fill ' ', mark 'x'.
TEST_F(CheckButtonTest, MarkAndDashPixels) {
  // The expected pixels are spelled out here, so a change in how the lines fall is caught even
  // though the test above, which draws both pictures with X lines, could miss it. The dash has
  // width 2 and is centred on row 7, so it covers rows 6 and 7.
  struct Case {
    const char* name;
    bool active, inconsistent;
    std::vector<std::string> rows;
  } cases[] = {
      {"dash",
       false,
       true,
       {"################", "#              #", "#              #", "#              #",
        "#              #", "#              #", "#  xxxxxxxxx   #", "#  xxxxxxxxxx  #",
        "#              #", "#              #", "#              #", "#              #",
        "#              #", "#              #", "#              #", "################"}},
      {"mark",
       true,
       false,
       {"################", "#              #", "#          xx  #", "#          xx  #",
        "#         xx   #", "#         xx   #", "#        xx    #", "# xx    xxx    #",
        "# xxx   xx     #", "#  xx  xx      #", "#   xx xx      #", "#   xxxx       #",
        "#    xxx       #", "#              #", "#              #", "################"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target = canvas(kWidth, kHeight);
    GtkCheckButton check;
    // A height of 17 puts the top of the box at (17 - 15) / 2 = 1.
    place(check, 0, 0, 40, 17);
    check.active = c.active;
    check.inconsistent = c.inconsistent;
    check.box_color = Srgb{250, 240, 200};
    check.draw();
    // The region is 16 x 16, because the outline of a 15 x 15 rectangle takes one pixel more each
    // way.
    const std::vector<std::string> got =
        rows(target, Box{2, 1, 18, 17}, {{kBox, ' '}, {kBorder, '#'}, {kText, 'x'}});
    EXPECT_EQ(got, c.rows);
  }
}

// Under the design the box is a card without shadow that carries its own outline, so no frame
// is drawn over it, and the shell flag is left clear for the next draw. Its corners are round,
// yet it stays a square: a circle would read as a radio button.
TEST_F(CheckButtonTest, UnderTheDesignTheBoxIsACardWithoutAFrame) {
  apply_design();
  for (bool white : {false, true}) {
    SCOPED_TRACE(white ? "white box takes the style's background" : "coloured box");
    target = canvas(kWidth, kHeight);
    GtkCheckButton check;
    place(check, 10, 10, 110, 40);
    check.box_color = white ? Srgb{255, 255, 255} : Srgb{250, 240, 200};
    check.draw();
    // Read before the expected picture is made, since draw_shell below raises the flag again.
    EXPECT_FALSE(xf::shell_rounded_flag());
    Pixmap expected = reference();
    GC g = make_gc(white ? 0x00FFFFFF : kBox);
    // The box is given by its edges, 12 + 15 = 27 and 17 + 15 = 32; 15 / 4 divides as integers and
    // gives 3.
    xf::draw_shell(dpy, expected, g, styles.items[0], check.box_color, true, 0.0, 12, 17, 27, 32,
                   true, 15 / 4);
    // Proves that drawing a shell raises the flag, so the false seen above means the check button
    // cleared it, not that it was never set.
    ASSERT_TRUE(xf::shell_rounded_flag());
    mark_in(expected, 12, 17, 'v');
    EXPECT_TRUE(same_pixels(target, expected));
    // One pixel in from the corner is inside a square with round corners, outside a circle.
    EXPECT_NE(pixel(target, 13, 18), kWhite);
  }
}

TEST_F(CheckButtonTest, WithoutStylesTheBoxAndMarkAreBlackAndThereIsNoLabel) {
  use_font();
  GtkCheckButton check;
  place(check, 10, 10, 110, 40);
  check.styles = nullptr;
  check.text = "JSON";
  check.box_color = Srgb{250, 240, 200};
  check.draw();
  Pixmap expected = reference();
  // Painted without flat_box, which frames in kBorder: with no styles the frame and mark use pixel
  // 0. The fill still comes from box_color, a field of the widget, and the label set above leaves
  // no trace.
  XFillRectangle(dpy, expected, make_gc(kBox), 12, 17, 15, 15);
  XDrawRectangle(dpy, expected, make_gc(0), 12, 17, 15, 15);
  mark_in(expected, 12, 17, 'v', 0);
  EXPECT_TRUE(same_pixels(target, expected));
}

TEST_F(CheckButtonTest, ColoursStartFromTheActiveTheme) {
  GtkCheckButton plain;
  EXPECT_EQ(plain.type_name, "GtkCheckButton");
  EXPECT_TRUE(plain.active);
  EXPECT_EQ(plain.box_color.g, 255);
  const OvTheme* theme = ov_theme_find("github-light");
  ov_theme_active_ref() = theme;
  // The theme is read while the widget is constructed, so the pointer has to be set first. The
  // grey for disabled text stays at 140 under this theme.
  GtkCheckButton themed;
  EXPECT_EQ(themed.box_color.b, theme->panel.b);
  EXPECT_EQ(themed.disabled_text.r, 140);
}

}  // namespace
