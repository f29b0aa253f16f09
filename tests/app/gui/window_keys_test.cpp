// The window's keyboard and focus, in this process with native input on the headless window
// system: typing at start, the Tab order, Space on the check box, Return, and presses that move
// the focus or leave it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gui/gui_state.h"
#include "app/gui/window_focus.h"
#include "tests/app/gui/window_session.h"

namespace {

constexpr int kTab = 0x09, kSpace = 0x20, kReturn = 0x0D;

class WindowKeys : public WindowSession {
 protected:
  static std::string focused_name() {
    const WidgetRow* row = focused_row();
    return row ? row->name : "nothing";
  }
};

TEST_F(WindowKeys, TypingAtStartGoesIntoTheDirectoryEntryWithItsCursorShown) {
  int width = 0, height = 0;
  const std::vector<std::uint32_t> start = window_pixels(width, height);
  // The cursor line stands at the text origin of the empty entry, 8 pixels in (the flat look).
  const int cursor_x = g_dir_entry->x0 + 8, middle = (g_dir_entry->y0 + g_dir_entry->y1) / 2;
  EXPECT_EQ(start[std::size_t(middle) * width + cursor_x], 0x141414u);
  key('T', "/");
  key('T', "t");
  EXPECT_EQ(g_dir_entry->text, "/t");
  EXPECT_EQ(focused_name(), "directory entry");
}

TEST_F(WindowKeys, TabWalksTheWindowOrderAroundAndShiftTabWalksBack) {
  const std::vector<std::string> order = {
      "minimum entry", "keep entry",   "JSON check", "Scan",   "Plan",
      "Delete copies", "Run selftest", "Show mock",  "report", "directory entry"};
  for (const std::string& expected : order) {
    key(kTab);
    EXPECT_EQ(focused_name(), expected);
  }
  for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
    key(kTab, "", kHoldShift);
    EXPECT_EQ(focused_name(), *it);
  }
  // Exactly one widget shows the focus.
  int focused = 0;
  for (const WidgetRow& row : kWindowWidgets) focused += widget_of(row)->has_focus;
  EXPECT_EQ(focused, 1);
}

TEST_F(WindowKeys, SpaceTogglesTheFocusedCheckBoxAndIsTextInAnEntry) {
  key(kSpace, " ");
  EXPECT_EQ(g_dir_entry->text, " ");
  EXPECT_FALSE(g_json_check->active);
  for (int i = 0; i < 3; ++i) key(kTab);
  ASSERT_EQ(focused_name(), "JSON check");
  key(kSpace, " ");
  EXPECT_TRUE(g_json_check->active);
  key(kSpace, " ");
  EXPECT_FALSE(g_json_check->active);
}

// With the directory empty a scan is refused at once: its status shows that it ran.
TEST_F(WindowKeys, ReturnScansFromAnEntryAndClicksTheFocusedButton) {
  struct Case {
    int tabs;
    const char* status;
  };
  for (const Case& c : {Case{1, "scan: no directory typed"}, Case{5, "plan: no directory typed"}}) {
    g_status_label->set_text("");
    focus_widget(g_dir_entry);
    for (int i = 0; i < c.tabs; ++i) key(kTab);
    key(kReturn, "\r");
    EXPECT_EQ(g_status_label->text, c.status) << c.tabs << " tabs";
  }
}

TEST_F(WindowKeys, APressFocusesWhatTakesItAndAMissLeavesTheFocus) {
  const GtkEntry& keep = *g_keep_entry;
  click((keep.x0 + keep.x1) / 2, (keep.y0 + keep.y1) / 2);
  EXPECT_EQ(focused_name(), "keep entry");
  click(335, 68);  // between the minimum-size entry and the keep label
  EXPECT_EQ(focused_name(), "keep entry");
  click(380, 400);  // the report
  EXPECT_EQ(focused_name(), "report");
  key('A', "a");  // goes to the read-only report, not to an entry
  EXPECT_EQ(g_keep_entry->text, "newest");
  EXPECT_EQ(g_dir_entry->text, "");
}

}  // namespace
