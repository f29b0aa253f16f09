/*
 * Keeps the one focused widget and steps it around the Tab order. focus_step rebuilds that order
 * from the table, finds g_focus in it and passes the next visible, enabled widget to focus_widget,
 * which sets g_focus and the has_focus flags together.
 */
#include "app/gui/window_focus.h"

#include <algorithm>
#include <vector>

#include "app/gui/window_table.h"

namespace {

WidgetCore* g_focus = nullptr;

// The focusable widgets in Tab order.
std::vector<WidgetCore*> tab_order() {
  std::vector<const WidgetRow*> rows;
  for (const WidgetRow& row : kWindowWidgets)
    if (row.focus >= 0) rows.push_back(&row);
  std::sort(rows.begin(), rows.end(),
            [](const WidgetRow* a, const WidgetRow* b) { return a->focus < b->focus; });
  std::vector<WidgetCore*> widgets;
  for (const WidgetRow* row : rows) widgets.push_back(widget_of(*row));
  return widgets;
}

bool takes_focus(const WidgetCore* widget) { return widget->visible && widget->enabled; }

}  // namespace

WidgetCore* focused_widget() { return g_focus; }

void focus_widget(WidgetCore* widget) {
  for (const WidgetRow& row : kWindowWidgets) {
    WidgetCore* other = widget_of(row);
    if (other) other->has_focus = other == widget;
  }
  g_focus = widget;
}

void focus_step(int direction) {
  const std::vector<WidgetCore*> order = tab_order();
  const int count = static_cast<int>(order.size());
  const auto at = std::find(order.begin(), order.end(), g_focus);
  // Without a focus in the order, the first step lands on an end: -1 + 1 is 0, and 0 - 1 wraps to
  // the last.
  int index = at == order.end() ? (direction > 0 ? -1 : 0) : static_cast<int>(at - order.begin());
  for (int tried = 0; tried < count; ++tried) {
    // A negative % stays negative in C++, hence the added count: with 10 widgets, -1 becomes 9.
    index = ((index + direction) % count + count) % count;
    if (takes_focus(order[index])) {
      focus_widget(order[index]);
      return;
    }
  }
}
