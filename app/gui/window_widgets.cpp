#include "app/gui/window_widgets.h"

#include <string>
#include <vector>

namespace {

void (*g_run)(Command) = nullptr;
void (*g_edited)() = nullptr;
WindowSize g_placed;

// Each kind takes from its row what applies to it.
void configure(GtkLabel& label, const WidgetRow& row) {
  label.text = row.text;
  label.mnemonic = !row.result_line;
  // A label wider than its place breaks into the lines its height holds and ends in "...":
  // nothing runs past its box, and the hint takes a second line when the window gives it one.
  label.wrap = true;
  label.ellipsize = true;
}

void configure(GtkEntry& entry, const WidgetRow& row) {
  entry.placeholder = row.hint;
  entry.set_text(row.text);
  entry.on_activate = [command = row.command] { g_run(command); };
  entry.on_change = [] { g_edited(); };
}

void configure(GtkCheckButton& check, const WidgetRow& row) {
  check.text = row.text;
  check.set_active(false);  // a check button is made checked
  check.on_toggled = [](bool) { g_edited(); };
}

void configure(GtkButton& button, const WidgetRow& row) {
  button.text = row.text;
  button.on_click = [command = row.command] { g_run(command); };
}

// Read-only: keys only move its cursor, select and scroll. A wrapped path continues under its
// own start, past the report's tags.
void configure(GtkTextView& view, const WidgetRow&) {
  view.editable = false;
  view.hanging_heads = {"KEEP (newest): ",   "KEEP (oldest): ", "KEEP (largest): ",
                        "KEEP (smallest): ", "DROP ",           "dup : "};
}

template <typename Widget>
void make(Widget*& slot, const WidgetSurface& surface, const WidgetRow& row) {
  slot = new Widget();
  place_widget(*slot, surface, row.place.x0, row.place.y0, row.place.x1, row.place.y1);
  slot->style_name = row.style;
  configure(*slot, row);
}

int hint_row() {
  for (int i = 0; i < kWidgetCount; ++i)
    if (widget_of(kWindowWidgets[i]) == g_hint_label) return i;
  return 0;
}

// Whether the hint breaks into more than one line in a box as wide as this one.
bool needs_two_lines(const Box& box) {
  GtkLabel measured = *g_hint_label;
  measured.x0 = box.x0;
  measured.x1 = box.x1;
  return measured.wrap_lines(widget_style(measured)).size() > 1;
}

int label_line_height(const GtkLabel& label) {
  const SStyle style = widget_style(label);
  return style.font ? font_height(style) + 2 : 14;
}

}  // namespace

void create_widgets(const WidgetSurface& surface, void (*run)(Command), void (*edited)()) {
  g_run = run;
  g_edited = edited;
  for (const WidgetRow& row : kWindowWidgets)
    std::visit([&](auto slot) { make(*slot, surface, row); }, row.widget);
  g_placed = kDefaultWindowSize;
}

void place_widgets(WindowSize size) {
  const int hint = hint_row();
  WindowBoxes boxes = layout_widgets(size, 0);
  const int growth =
      hint_growth(size, needs_two_lines(boxes[hint]), label_line_height(*g_hint_label));
  if (growth > 0) boxes = layout_widgets(size, growth);
  for (int i = 0; i < kWidgetCount; ++i) {
    WidgetCore* widget = widget_of(kWindowWidgets[i]);
    widget->x0 = boxes[i].x0;
    widget->y0 = boxes[i].y0;
    widget->x1 = boxes[i].x1;
    widget->y1 = boxes[i].y1;
  }
  g_placed = size;
}

WindowSize placed_size() { return g_placed; }

void draw_widgets() {
  for (const WidgetRow& row : kWindowWidgets) {
    WidgetCore& widget = *widget_of(row);
    if (row.result_line)
      XClearArea(widget.display, widget.window, widget.x0, widget.y0,
                 static_cast<unsigned>(widget.x1 - widget.x0),
                 static_cast<unsigned>(widget.y1 - widget.y0), False);
    visit_widget(row, [](auto& w) { w.draw(); });
  }
}
