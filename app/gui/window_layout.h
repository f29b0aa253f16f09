// Where the window's widgets go for a window size: the table's places followed to the size.
// Pure geometry; the window measures the hint and applies the boxes.
#pragma once

#include <array>

#include "app/gui/window_table.h"

struct WindowSize {
  int width = 0, height = 0;
  bool operator==(const WindowSize&) const = default;
};

// Right and bottom edges exclusive, as the widgets take them.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const Box&) const = default;
};

using WindowBoxes = std::array<Box, kWidgetCount>;

// The size of the table's places: the window's default size.
inline constexpr WindowSize kDefaultWindowSize{760, 560};

// The smallest size at which nothing is cut: the widest fixed row (the buttons keep their size and
// gaps) with its margin, and a report view that still shows a few lines.
WindowSize minimum_window_size();

// The extra height the hint takes for its second line at this size: none unless it needs two
// lines and the window is tall enough to give them while the report keeps its default height.
int hint_growth(WindowSize size, bool hint_needs_two_lines, int line_height);

// Every widget's box, in table order. A size below the minimum is laid out as the minimum, and
// the window clips what lies beyond its edge.
WindowBoxes layout_widgets(WindowSize size, int hint_growth);
