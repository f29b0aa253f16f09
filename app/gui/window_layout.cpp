/*
 * Turns a window size into boxes by moving each edge of a table place by that edge's own rule. The
 * minimum size is worked out from the same places, so an edit of the table can change it, and
 * layout_widgets raises a smaller size to it first.
 */
#include "app/gui/window_layout.h"

#include <algorithm>

namespace {

// About six lines of the report.
constexpr int kMinViewHeight = 120;

int across(int at, Across rule, int extra) {
  switch (rule) {
    case Across::stays: return at;
    case Across::half: return at + extra / 2;
    case Across::whole: return at + extra;
  }
  return at;
}

int down(int at, Down rule, int growth, int extra) {
  switch (rule) {
    case Down::stays: return at;
    case Down::hint: return at + growth;
    case Down::bottom: return at + extra;
  }
  return at;
}

}  // namespace

WindowSize minimum_window_size() {
  int right_margin = kDefaultWindowSize.width;
  int widest_fixed = 0;
  int view_slack = kDefaultWindowSize.height;
  for (const WidgetRow& row : kWindowWidgets) {
    const Place& p = row.place;
    right_margin = std::min(right_margin, kDefaultWindowSize.width - p.x1);
    if (p.right == Across::stays) widest_fixed = std::max(widest_fixed, p.x1);
    if (p.top != Down::bottom && p.bottom == Down::bottom)
      view_slack = std::min(view_slack, (p.y1 - p.y0) - kMinViewHeight);
  }
  // With the present table this is 740 + 20 wide; the report can give up 316 - 120 = 196 of its
  // height, so 760 x 364.
  return {widest_fixed + right_margin, kDefaultWindowSize.height - std::max(view_slack, 0)};
}

int hint_growth(WindowSize size, bool hint_needs_two_lines, int line_height) {
  if (!hint_needs_two_lines) return 0;
  // For a line height of 16, a height of 575 gives 0 and 576 gives 16.
  return size.height - kDefaultWindowSize.height >= line_height ? line_height : 0;
}

WindowBoxes layout_widgets(WindowSize size, int growth) {
  const WindowSize least = minimum_window_size();
  const int extra_width = std::max(size.width, least.width) - kDefaultWindowSize.width;
  // Negative below the default height, down to -196, which pulls the bottom edges up.
  const int extra_height = std::max(size.height, least.height) - kDefaultWindowSize.height;
  WindowBoxes boxes;
  for (int i = 0; i < kWidgetCount; ++i) {
    const Place& p = kWindowWidgets[i].place;
    boxes[i] = {across(p.x0, p.left, extra_width), down(p.y0, p.top, growth, extra_height),
                across(p.x1, p.right, extra_width), down(p.y1, p.bottom, growth, extra_height)};
  }
  return boxes;
}
