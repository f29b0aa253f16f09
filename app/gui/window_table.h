// The window's widgets, described once. Creation, layout, drawing, event routing, hit tests and
// the keyboard focus all walk this one table; the process-wide widget pointers are filled from it.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "app/gui/gui_state.h"

// What a widget asks the window to do: a click of a button, Return in an entry.
enum class Command : std::uint8_t { none, scan, plan, remove, selftest, mock };

// How far an edge moves when the window is wider than 760: not at all, by half the extra width,
// or by all of it.
enum class Across : std::uint8_t { stays, half, whole };

// How far an edge moves when the window is taller than 560 or the hint takes a second line:
// not at all; by the hint's second line (the hint's own bottom and everything below it); or by
// the extra height (the bottom edge of the view and the summary line).
enum class Down : std::uint8_t { stays, hint, bottom };

// A widget's place: its box at 760 x 560, right and bottom edges exclusive, and how each edge
// follows the window.
struct Place {
  int x0, y0, x1, y1;
  Across left, right;
  Down top, bottom;
};

// The process-wide pointer a row fills; its type is the widget's kind.
using WidgetSlot =
    std::variant<GtkLabel**, GtkEntry**, GtkCheckButton**, GtkButton**, GtkTextView**>;

struct WidgetRow {
  const char* name;   // for tests and diagnostics
  WidgetSlot widget;  // the global it fills
  Place place;        // where it goes
  const char* style;  // the style it draws with
  const char* text;   // a label's, button's or check button's text; an entry's first text
  const char* hint;   // an entry's placeholder
  Command command;    // what a click or Return asks for
  int focus;          // its place in the Tab order; -1: the keys never focus it
  // A line the actions write (status, summary): an "&" of a path or error line in it is text,
  // and its box is cleared before it is drawn, so no shadow of the row above reaches into it.
  bool result_line;
};

inline constexpr int kWidgetCount = 16;

// In the order of creation and drawing.
extern const WidgetRow kWindowWidgets[kWidgetCount];

// The widget a row made; null before the window has made it.
WidgetCore* widget_of(const WidgetRow& row);

// visitor(widget) on the row's widget as its own class (a GtkEntry&, ...); the visitor's result.
// The window must have made its widgets.
template <typename Visitor>
decltype(auto) visit_widget(const WidgetRow& row, Visitor&& visitor) {
  return std::visit([&](auto slot) -> decltype(auto) { return visitor(**slot); }, row.widget);
}

// The widgets of one class, in table order.
template <typename Widget>
std::vector<Widget*> widgets_of_kind() {
  std::vector<Widget*> found;
  for (const WidgetRow& row : kWindowWidgets)
    if (Widget** const* slot = std::get_if<Widget**>(&row.widget)) found.push_back(**slot);
  return found;
}
