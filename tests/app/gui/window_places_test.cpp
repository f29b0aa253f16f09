// Where the window puts its widgets as its size changes, in this process on the headless window
// system: the default boxes, sizes where nothing may overlap, leave the window or draw outside
// its own box, the hint's second line, and the smallest size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/gui/gui_state.h"
#include "app/gui/gui_window.h"
#include "app/gui/window_layout.h"
#include "tests/app/gui/window_session.h"
#include "toolkit/drawing.h"
#include "toolkit/widgets/widget_draw.h"

namespace {

constexpr std::uint32_t kBackground = 0xFFFFFF;  // no theme: a white window

using WindowPlaces = WindowSession;

Box box_of(const WidgetCore& widget) { return {widget.x0, widget.y0, widget.x1, widget.y1}; }

// Labels have no box of their own; the other widgets' outlines cover their right and bottom edge.
int outline_of(const WidgetRow& row) {
  return std::holds_alternative<GtkLabel**>(row.widget) ? 0 : 1;
}

TEST_F(WindowPlaces, AtTheDefaultSizeTheBoxesAreTheWindowsTableAfterAnySize) {
  const Box expected[kWidgetCount] = {
      {20, 17, 135, 39},    {20, 57, 135, 79},    {345, 57, 405, 79},   {20, 92, 740, 114},
      {145, 12, 740, 44},   {145, 52, 325, 84},   {410, 52, 590, 84},   {610, 52, 740, 84},
      {20, 124, 140, 158},  {150, 124, 270, 158}, {280, 124, 440, 158}, {450, 124, 600, 158},
      {610, 124, 740, 158}, {20, 168, 740, 190},  {20, 196, 740, 512},  {20, 520, 740, 542},
  };
  for (const WindowSize& other :
       {WindowSize{1600, 1000}, WindowSize{760, 700}, minimum_window_size()}) {
    resize(other.width, other.height);
    resize(760, 560);
    for (int i = 0; i < kWidgetCount; ++i)
      EXPECT_EQ(box_of(*widget_of(kWindowWidgets[i])), expected[i])
          << kWindowWidgets[i].name << " after " << other.width << "x" << other.height;
  }
}

// Each widget drawn alone on a cleared window stays inside its box, and no two boxes meet.
TEST_F(WindowPlaces, AtEverySizeTheWidgetsStayApartInsideTheWindowAndTheirBoxes) {
  const WindowSize least = minimum_window_size();
  for (const WindowSize& size : {least, WindowSize{760, 560}, WindowSize{760, 700},
                                 WindowSize{1024, 768}, WindowSize{1920, 1200}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    resize(size.width, size.height);
    for (int i = 0; i < kWidgetCount; ++i) {
      const WidgetRow& row = kWindowWidgets[i];
      const Box b = box_of(*widget_of(row));
      EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 + outline_of(row) <= size.width &&
                  b.y1 + outline_of(row) <= size.height)
          << row.name << " leaves the window";
      for (int j = i + 1; j < kWidgetCount; ++j) {
        const Box o = box_of(*widget_of(kWindowWidgets[j]));
        EXPECT_FALSE(b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1)
            << row.name << " overlaps " << kWindowWidgets[j].name;
      }
      XClearWindow(g_display, g_window);
      visit_widget(row, [](auto& widget) { widget.draw(); });
      int width = 0, height = 0;
      const std::vector<std::uint32_t> pixels = window_pixels(width, height);
      ASSERT_EQ(width, size.width);
      int outside = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const bool inside =
              x >= b.x0 && x < b.x1 + outline_of(row) && y >= b.y0 && y < b.y1 + outline_of(row);
          outside += !inside && pixels[std::size_t(y) * width + x] != kBackground;
        }
      EXPECT_EQ(outside, 0) << row.name << " draws outside its box";
    }
  }
}

// The hint's font fits the whole hint on one line from the smallest window up (a wider face
// would give it a second line once the window is tall enough), and the rows below stay put.
TEST_F(WindowPlaces, TheHintShowsWholeOnOneLineAtEverySize) {
  const WindowSize least = minimum_window_size();
  for (const WindowSize& size :
       {least, WindowSize{760, 560}, WindowSize{760, 700}, WindowSize{1600, 1000}}) {
    resize(size.width, size.height);
    const SStyle style = widget_style(*g_hint_label);
    const int room = (g_hint_label->x1 - g_hint_label->x0) - 2 * text_padding(style);
    EXPECT_EQ(xf::fit_text(style, g_hint_label->text, room), g_hint_label->text)
        << size.width << "x" << size.height;
    EXPECT_EQ(g_hint_label->y1 - g_hint_label->y0, 22) << size.width << "x" << size.height;
    EXPECT_EQ(g_scan_button->y0, 124);
  }
}

// At the smallest size every button shows its whole label, and the window told the window
// manager that size.
TEST_F(WindowPlaces, TheSmallestSizeCutsNoButtonAndIsToldToTheWindowManager) {
  const WindowSize least = minimum_window_size();
  resize(least.width, least.height);
  for (GtkButton* button : widgets_of_kind<GtkButton>()) {
    const SStyle style = widget_style(*button);
    const int room = (button->x1 - button->x0) - 2 * text_padding(style);
    EXPECT_EQ(xf::fit_text(style, button->text, room), button->text);
  }
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(
      XGetWindowProperty(g_display, g_window, XInternAtom(g_display, "WM_NORMAL_HINTS", False), 0,
                         18, False, AnyPropertyType, &type, &format, &items, &after, &data),
      Success);
  ASSERT_EQ(items, 18u);
  std::int32_t hints[18];
  std::memcpy(hints, data, sizeof hints);
  XFree(data);
  EXPECT_EQ(type, XInternAtom(g_display, "WM_SIZE_HINTS", False));
  EXPECT_EQ(hints[0] & PMinSize, PMinSize);
  EXPECT_EQ(hints[5], least.width);
  EXPECT_EQ(hints[6], least.height);
}

}  // namespace
