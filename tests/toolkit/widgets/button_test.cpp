// The button: what it consumes and when it clicks, and its picture in both looks.
#include "toolkit/widgets/button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "tests/kit/widget_fixture.h"
#include "toolkit/drawing.h"

namespace {

constexpr std::uint32_t kGrey = 0x008C8C8C;  // disabled_text 140, 140, 140

// One step of an event sequence: press, release or key, or a change of the widget between
// events ('d' disables, 'h' hides), with what the method should return.
struct Step {
  char kind;
  int x = 0, y = 0;
  unsigned long code = 0;  // mouse button, or keysym for 'k'
  bool consumed = false;
};

// Behaviour is tested by playing event steps through run() and reading the button's fields
// afterwards. Looks are tested by drawing the button on `target` and painting the same picture on
// a second pixmap. The body there comes from xf::draw_polished_control itself, so these tests pin
// which style, size and layers the button uses, not how the body is shaded.
class ButtonTest : public WidgetTest {
 protected:
  // Runs the steps on a 100 x 30 button at (10, 10); returns the number of clicks.
  int run(GtkButton& button, const std::vector<Step>& steps) {
    int clicks = 0;
    place(button, 10, 10, 110, 40);
    // The callback refers to the local counter, so the button may only be clicked while run() is
    // on the stack; the callers just read its state afterwards.
    button.on_click = [&clicks] { ++clicks; };
    for (const Step& s : steps) {
      SCOPED_TRACE(std::string(1, s.kind) + " " + std::to_string(s.x) + "," + std::to_string(s.y));
      switch (s.kind) {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do
        // not compile in a function returning int.
        case 'p': EXPECT_EQ(button.on_button_press(s.x, s.y, unsigned(s.code)), s.consumed); break;
        case 'r':
          EXPECT_EQ(button.on_button_release(s.x, s.y, unsigned(s.code)), s.consumed);
          break;
        case 'k': EXPECT_EQ(button.on_key(s.code, ""), s.consumed); break;
        case 'd': button.enabled = false; break;
        case 'h': button.visible = false; break;
      }
    }
    return clicks;
  }

  // The button's text in the fixture's font at the given origin, on the expected picture.
  void text_at(Pixmap p, int x, int baseline, const std::string& s, std::uint32_t colour) {
    // Style 0 must hold a font by now, so the tests that draw text call use_font() first.
    GC g = make_gc(colour);
    XSetFont(dpy, g, styles.items[0].font->fid);
    XDrawString(dpy, p, g, x, baseline, s.c_str(), int(s.size()));
  }
  void rectangle_at(Pixmap p, int x, int y, int w, int h, std::uint32_t colour) {
    // X draws an outline of w + 1 by h + 1 pixels: 98 x 28 at (11, 11) ends on column 109 and row
    // 39.
    XDrawRectangle(dpy, p, make_gc(colour), x, y, w, h);
  }
};

// A press of button 1 inside sets `pressed` and the focus. The matching release is consumed and
// clears `pressed` wherever it lands, but clicks only if it is inside and the button is still
// enabled and visible. A release of button 3 in between is refused and leaves the press alive, so
// the later release of button 1 still clicks. The press at (10, 10) shows that the top left corner
// belongs to the box.
TEST_F(ButtonTest, ClicksOnAReleaseOfButtonOneInsideAfterAPressInside) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int clicks;
    bool pressed, focus;
  } cases[] = {
      {"press and release inside",
       {{'p', 50, 20, 1, true}, {'r', 60, 25, 1, true}},
       1,
       false,
       true},
      {"release outside", {{'p', 50, 20, 1, true}, {'r', 150, 25, 1, true}}, 0, false, true},
      {"press outside", {{'p', 5, 20, 1, false}, {'r', 50, 20, 1, false}}, 0, false, false},
      {"press of button 3", {{'p', 50, 20, 3, false}}, 0, false, false},
      {"release of button 3 while not pressed", {{'r', 50, 20, 3, false}}, 0, false, false},
      {"release of button 3 while pressed",
       {{'p', 50, 20, 1, true}, {'r', 50, 20, 3, false}, {'r', 50, 20, 1, true}},
       1,
       false,
       true},
      {"release without a press", {{'r', 50, 20, 1, false}}, 0, false, false},
      {"disabled", {{'d'}, {'p', 50, 20, 1, false}, {'r', 50, 20, 1, false}}, 0, false, false},
      {"hidden", {{'h'}, {'p', 50, 20, 1, false}}, 0, false, false},
      {"disabled while held down",
       {{'p', 50, 20, 1, true}, {'d'}, {'r', 50, 20, 1, true}},
       0,
       false,
       true},
      {"hidden while held down",
       {{'p', 50, 20, 1, true}, {'h'}, {'r', 50, 20, 1, true}},
       0,
       false,
       true},
      {"press held", {{'p', 10, 10, 1, true}}, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkButton button;
    EXPECT_EQ(run(button, c.steps), c.clicks);
    EXPECT_EQ(button.pressed, c.pressed);
    EXPECT_EQ(button.has_focus, c.focus);
  }
}

// The three clicks of the second case are one by mouse and one for each key. In the third the
// focus comes from a press that is not released, so a click could only come from a key. 0x1ff0d
// has the low 16 bits of XK_Return, 0xff0d, so a keysym cut to 16 bits would be taken for Return.
TEST_F(ButtonTest, ReturnAndSpaceClickOnlyAFocusedEnabledButton) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int clicks;
  } cases[] = {
      {"Return without focus", {{'k', 0, 0, XK_Return, false}, {'k', 0, 0, XK_space, false}}, 0},
      {"Return and space after a click",
       {{'p', 50, 20, 1, true},
        {'r', 50, 20, 1, true},
        {'k', 0, 0, XK_Return, true},
        {'k', 0, 0, XK_space, true}},
       3},
      {"keypad Enter and letters are not button keys",
       {{'p', 50, 20, 1, true},
        {'k', 0, 0, XK_KP_Enter, false},
        {'k', 0, 0, 'a', false},
        {'k', 0, 0, 0x1ff0d, false}},
       0},
      {"focused but disabled", {{'p', 50, 20, 1, true}, {'d'}, {'k', 0, 0, XK_Return, false}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkButton button;
    EXPECT_EQ(run(button, c.steps), c.clicks);
  }
  GtkButton silent;  // without a callback a key is still consumed
  silent.has_focus = true;
  EXPECT_TRUE(silent.on_key(XK_Return, nullptr));
}

TEST_F(ButtonTest, FlatButtonIsTheControlBodyWithItsLabelCentred) {
  XFontStruct* font = use_font();
  const SStyle& s = styles.items[0];
  const int tw = XTextWidth(font, "Scan", 4);
  // Half a pixel rounds down: an ascent of 11 and a descent of 2 would give floor(39 / 2.0) = 19,
  // a baseline at 29.
  const int baseline = 10 + int(std::floor((30 + font->ascent - font->descent) / 2.0));
  struct Case {
    const char* name;
    bool pressed, enabled, focus, inner_frame;
  } cases[] = {
      {"plain", false, true, false, false},      {"pressed", true, true, false, false},
      {"disabled", false, false, false, false},  {"focused", false, true, true, false},
      {"inner frame", false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target = canvas(kWidth, kHeight);
    GtkButton button;
    place(button, 10, 10, 110, 40);
    button.text = "Scan";
    button.pressed = c.pressed;
    button.enabled = c.enabled;
    button.has_focus = c.focus;
    button.inner_frame = c.inner_frame;
    button.draw();

    Pixmap expected = reference();
    // A copy, so that the swap for the pressed look does not reach the style the other cases use.
    SStyle body = s;
    if (c.pressed) std::swap(body.bg_pixel, body.active_pixel);
    xf::draw_polished_control(dpy, expected, make_gc(), body, 10, 10, 110, 40);
    if (c.inner_frame) rectangle_at(expected, 11, 11, 98, 28, kBorder);
    // The layers go on in the order body, inner frame, label, ring, so where two of them overlap
    // the later one wins, as in the button's own picture.
    text_at(expected, 10 + (100 - tw) / 2, baseline, "Scan", c.enabled ? kText : kGrey);
    if (c.focus) rectangle_at(expected, 13, 13, 94, 24, kBorder);
    EXPECT_TRUE(same_pixels(target, expected));
    // (12, 12) lies between the inner frame at 11 and the ring at 13, so it shows the bare body in
    // all five cases. It is held against a constant, since the comparison above would also pass if
    // both pictures had the same wrong body colour.
    EXPECT_EQ(pixel(target, 12, 12), c.pressed ? kActive : kBg);
  }
}

// The cut label "Del..." fills the width inside the padding exactly, so it starts there.
TEST_F(ButtonTest, ALabelWiderThanTheButtonIsCutAndStartsAtThePadding) {
  XFontStruct* font = use_font();
  const int cw = XTextWidth(font, "D", 1);
  // The widths below are multiples of cw, which only makes sense if the characters are equally
  // wide, so the test stops here otherwise.
  ASSERT_EQ(XTextWidth(font, "Delete copies", 13), 13 * cw) << "a monospaced font";
  GtkButton button;
  // Two pixels of padding on each side and six characters: with cw = 6 the right edge would be 10
  // + 4 + 36 = 50.
  const int x1 = 10 + 2 * 2 + 6 * cw;
  place(button, 10, 10, x1, 40);
  button.text = "Delete copies";
  button.draw();
  Pixmap expected = reference();
  xf::draw_polished_control(dpy, expected, make_gc(), styles.items[0], 10, 10, x1, 40);
  text_at(expected, 12, 10 + (30 + font->ascent - font->descent) / 2, "Del...", kText);
  EXPECT_TRUE(same_pixels(target, expected));
}

// Rings and frames whose computed size is negative are skipped; a zero size is the layer's
// line. Sizes 2 or less of the inner frame become 0.
TEST_F(ButtonTest, SmallButtonsGetNoRingOrFrameOfNegativeSize) {
  // X takes sizes as unsigned numbers, so a negative one would become huge. The ring lies 3 pixels
  // in on each side: at width 5 it would be -1 wide and is left out, at width 6 it is 0 wide and
  // drawn. The body's outline covers one column more than the width, hence six marks for width 5.
  struct Case {
    const char* name;
    int w, h;
    bool focus, inner_frame;
    std::vector<std::string> rows;  // the 12 x 10 corner of the canvas at (10, 10)
  } cases[] = {
      {"5 wide, focused",
       5,
       9,
       true,
       false,
       {
           "######......",
           "######......",
           "######......",
           "######......",
           "######......",
           "######......",
           "######......",
           "######......",
           "######......",
           "######......",
       }},
      {"6 square, focused: a one-pixel ring",
       6,
       6,
       true,
       false,
       {
           "#######.....",
           "#######.....",
           "#######.....",
           "#######.....",
           "#######.....",
           "#######.....",
           "#######.....",
           "............",
           "............",
           "............",
       }},
      {"4 wide, inner frame of width 0",
       4,
       9,
       false,
       true,
       {
           "#####.......",
           "#####.......",
           "#####.......",
           "#####.......",
           "#####.......",
           "#####.......",
           "#####.......",
           "#####.......",
           "#####.......",
           "#####.......",
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target = canvas(kWidth, kHeight);
    GtkButton button;
    place(button, 10, 10, 10 + c.w, 10 + c.h);
    button.has_focus = c.focus;
    button.inner_frame = c.inner_frame;
    button.draw();
    std::vector<std::string> rows = grid(target, 22, 20);
    // The grid starts at the canvas's corner; dropping ten rows and ten columns leaves the part
    // that begins at the button.
    rows.erase(rows.begin(), rows.begin() + 10);
    for (std::string& r : rows) r.erase(0, 10);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(box_of(target, kWhite), (Box{0, 0, kWidth, kHeight})) << "nothing far away";
  }
}

TEST_F(ButtonTest, WithoutStylesTheButtonIsBlackAndWithoutText) {
  use_font();
  GtkButton button;
  place(button, 10, 10, 110, 40);
  button.styles = nullptr;
  button.text = "Scan";
  button.has_focus = true;
  button.draw();
  EXPECT_EQ(box_of(target, 0), (Box{10, 10, 111, 41}));  // the fill and its outline, pixel 0
  const std::vector<std::uint32_t> drawn = picture(target);
  // The bounding box alone would also fit a mere outline. The count of 101 x 31 shows a solid
  // area, with no label or ring in another colour.
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 0u), 101 * 31);
  button.visible = false;
  target = canvas(kWidth, kHeight);
  // place() is not called again, so the button has to be pointed at the new canvas by hand.
  button.window = target;
  button.draw();
  EXPECT_EQ(picture(target), blank());
}

TEST_F(ButtonTest, UnderTheDesignTheBodyIsACardAndThePaddingFollowsTheFont) {
  XFontStruct* font = use_font();
  apply_design();
  // The line height counts as at least 16: a font 13 high gives 16 x 0.9 = 14.4, so 14, and one 20
  // high gives 18.
  const int pad = int(std::lround(std::max(16, font->ascent + font->descent) * 0.9));
  const int cw = XTextWidth(font, "D", 1);
  for (bool pressed : {false, true}) {
    SCOPED_TRACE(pressed ? "pressed" : "released");
    target = canvas(kWidth, kHeight);
    GtkButton button;
    const int x1 = 10 + 2 * pad + 4 * cw;  // room for "D..."
    place(button, 10, 10, x1, 40);
    button.text = "Delete copies";
    button.pressed = pressed;
    button.draw();
    SStyle body = styles.items[0];
    if (pressed) {
      std::swap(body.bg_pixel, body.active_pixel);
      // Under the design the expected body needs the active colour as well as the active pixel;
      // the flat test gets by with swapping the pixels.
      body.bg_color = body.active_color;
    }
    Pixmap expected = reference();
    xf::draw_polished_control(dpy, expected, make_gc(), body, 10, 10, x1, 40);
    text_at(expected, 10 + pad, 10 + (30 + font->ascent - font->descent) / 2, "D...", kText);
    EXPECT_TRUE(same_pixels(target, expected));
  }
}

}  // namespace
