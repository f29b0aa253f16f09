// The window's mouse and clipboard wiring, in this process with native input on the headless
// window system, whose selections connect the window's own widgets: the wheel, drags and
// Shift+click selections, the middle click, Ctrl+C and Ctrl+V, and characters beyond ASCII.
#include <gtest/gtest.h>

#include <string>

#include "app/front/window_runs.h"
#include "app/gui/gui_actions.h"
#include "app/gui/gui_state.h"
#include "app/gui/window_focus.h"
#include "tests/app/gui/window_session.h"

namespace {

constexpr int kBackSpace = 0x08;

class WindowMouse : public WindowSession {
 protected:
  // Puts text into the report as an action's result does.
  static void show(const std::string& text) {
    WindowResult result;
    result.console.text = text;
    result.shown = text;
    show_result(result, "shown");
  }
  // The middle of the directory entry's box, and a point in the report.
  static int entry_y() { return (g_dir_entry->y0 + g_dir_entry->y1) / 2; }
  static int report_x() { return (g_view->x0 + g_view->x1) / 2; }
  static int report_y() { return (g_view->y0 + g_view->y1) / 2; }
};

TEST_F(WindowMouse, TheWheelScrollsTheReportThreeRowsANotchAndMovesNoFocus) {
  std::string many;
  for (int i = 0; i < 200; ++i) many += "line " + std::to_string(i) + "\n";
  show(many);
  wheel(report_x(), report_y(), -2);
  EXPECT_EQ(g_view->top_row, 6);
  wheel(report_x(), report_y(), 1);
  EXPECT_EQ(g_view->top_row, 3);
  EXPECT_EQ(focused_widget(), g_dir_entry);
  wheel((g_dir_entry->x0 + g_dir_entry->x1) / 2, entry_y(), -1);  // not over the report
  EXPECT_EQ(g_view->top_row, 3);
}

// A drag selects in the report and makes it PRIMARY; a middle click puts it into an entry where
// it lands, and that entry takes the focus.
TEST_F(WindowMouse, ADragInTheReportIsPastedByAMiddleClick) {
  show("/tmp/picked\n");
  const int row_y = g_view->y0 + 6 + 8;  // the first row, below the view's padding
  drag(g_view->x0 + 6, row_y, g_view->x0 + 6 + 11 * 8, row_y);
  EXPECT_EQ(g_view->selected_text(), "/tmp/picked");
  EXPECT_FALSE(g_view->dragging);
  click(g_dir_entry->x0 + 20, entry_y(), 2);
  EXPECT_EQ(g_dir_entry->text, "/tmp/picked");
  EXPECT_EQ(focused_widget(), g_dir_entry);
}

TEST_F(WindowMouse, ShiftAndAClickExtendTheEntrysSelection) {
  g_dir_entry->set_text("abcdef");
  const int text_x = g_dir_entry->x0 + 8;  // the flat look's text origin, 8 pixels a character
  click(text_x + 1 * 8, entry_y());
  click(text_x + 4 * 8, entry_y(), 1, kHoldShift);
  EXPECT_EQ(g_dir_entry->selected_text(), "bcd");
}

// Ctrl+A and Ctrl+C in the report, Ctrl+V in the entry: the characters arrive whole, and the
// entry keeps a line of its own (the report's line feed stays behind).
TEST_F(WindowMouse, CtrlCInTheReportAndCtrlVInAnEntryCarryAnyCharacter) {
  g_view->set_text("/tmp/fix/jos\u00e9/\u6587\u4ef6\n");
  click(report_x(), report_y());
  key('A', "a", kHoldControl);
  key('C', "c", kHoldControl);
  click(g_dir_entry->x0 + 20, entry_y());
  key('V', "v", kHoldControl);
  EXPECT_EQ(g_dir_entry->text, "/tmp/fix/jos\u00e9/\u6587\u4ef6");
  key(kBackSpace);
  key(kBackSpace);
  EXPECT_EQ(g_dir_entry->text, "/tmp/fix/jos\u00e9/");
  character(0xe9, "\u00e9");
  EXPECT_EQ(g_dir_entry->text, "/tmp/fix/jos\u00e9/\u00e9");
}

}  // namespace
