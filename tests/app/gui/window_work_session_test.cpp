// The window in process while an action runs on its worker: the status line counts, the other
// actions only say that one runs, and Escape or a second press stops it. The scans read a gated
// directory, so they run until the test opens the gate.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/gui/gui_actions.h"
#include "app/gui/gui_state.h"
#include "app/gui/gui_window.h"
#include "tests/app/gui/window_session.h"
#include "tests/kit/gated_dir.h"
#include "tests/kit/headless_input.h"
#include "tests/kit/temp_dir.h"

namespace {

constexpr int kButtonsY = 141, kScanX = 80, kPlanX = 210, kDeleteX = 360, kMockX = 675;
constexpr int kEscape = 0x1B, kReturn = 0x0D;

class WindowWorkSession : public WindowSession {
 protected:
  // Handles the window's events, the worker's among them, until `done` holds; false after ten
  // seconds.
  bool pump_until(const std::function<bool()>& done) {
    const Atom wm_delete = XInternAtom(g_display, "WM_DELETE_WINDOW", False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (XPending(g_display) == 0 && !action_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      XEvent event;
      XNextEvent(g_display, &event);
      gui_handle_event(event, wm_delete);
    }
    return true;
  }
  bool status_is(const std::string& text) {
    return pump_until([&] { return g_status_label->text == text; });
  }
  // Input handled as it comes, without waiting for a running action to end.
  void press(int x) {
    headless_click(g_window, x, kButtonsY);
    pump_until([] { return XPending(g_display) == 0; });
  }
  void type_key(int vk, const std::string& text) {
    headless_key(g_window, vk, text);
    pump_until([] { return XPending(g_display) == 0; });
  }
};

void write_pairs(const TempDir& dir) {
  for (const char* name : {"a1", "a2", "sub/a3"}) dir.write(name, "same text one");
  dir.write("unique", "only one of me");
}

TEST_F(WindowWorkSession, TheStatusCountsOthersWaitAndEscapeStops) {
  TempDir tree;
  write_pairs(tree);
  GatedDir gated(tree.path());
  if (!gated.unavailable().empty()) GTEST_SKIP() << gated.unavailable();
  const std::string report = g_view->text;
  g_dir_entry->set_text(gated.path());
  press(kScanX);
  ASSERT_TRUE(gated.wait_for_held_read(10000));
  EXPECT_TRUE(status_is("scan: 4 files found, 0 of 39 bytes read")) << g_status_label->text;
  EXPECT_EQ(g_summary_label->text.rfind("scan for ", 0), 0u) << g_summary_label->text;

  for (int x : {kPlanX, kDeleteX, kMockX}) {
    g_status_label->set_text("");
    press(x);
    EXPECT_EQ(g_status_label->text, "scan running; press Escape to stop") << x;
  }
  g_status_label->set_text("");
  headless_click(g_window, 300, 28);  // Return in an entry scans: not while one runs
  type_key(kReturn, "\r");
  EXPECT_EQ(g_status_label->text, "scan running; press Escape to stop");
  // The notice outlasts a few progress updates, long enough to be read.
  const auto shown = std::chrono::steady_clock::now();
  pump_until(
      [&] { return std::chrono::steady_clock::now() - shown > std::chrono::milliseconds(400); });
  EXPECT_EQ(g_status_label->text, "scan running; press Escape to stop");

  type_key(kEscape, "\x1b");
  EXPECT_EQ(g_status_label->text, "scan: stopping...");
  gated.open_gate();
  EXPECT_TRUE(pump_until([] { return !action_running(); }));
  EXPECT_EQ(g_status_label->text, "scan: stopped");
  EXPECT_EQ(g_summary_label->text.rfind("stopped after ", 0), 0u) << g_summary_label->text;
  EXPECT_EQ(g_view->text, report) << "a stopped scan shows nothing";
}

// A second press of the running action's own button stops it as Escape does; a stopped
// deletion shows what it removed and says how many copies are left.
TEST_F(WindowWorkSession, ASecondPressStopsAndAStoppedDeletionCountsWhatIsLeft) {
  TempDir tree;
  write_pairs(tree);
  GatedDir gated(tree.path());
  if (!gated.unavailable().empty()) GTEST_SKIP() << gated.unavailable();
  g_dir_entry->set_text(gated.path());
  press(kPlanX);
  ASSERT_TRUE(gated.wait_for_held_read(10000));
  press(kPlanX);
  EXPECT_EQ(g_status_label->text, "plan: stopping...");
  gated.open_gate();
  EXPECT_TRUE(status_is("plan: stopped")) << g_status_label->text;

  press(kDeleteX);  // the plan to delete, read through the open gate
  ASSERT_TRUE(pump_until([] { return delete_pending(); })) << g_status_label->text;
  ASSERT_TRUE(gated.close_gate());
  press(kDeleteX);
  ASSERT_TRUE(gated.wait_for_held_read(10000));
  EXPECT_TRUE(status_is("delete: 0 of 2 files removed")) << g_status_label->text;
  type_key(kEscape, "\x1b");
  gated.open_gate();
  EXPECT_TRUE(status_is("delete: stopped; 1 file removed, 1 left")) << g_status_label->text;
  size_t deleted = 0;
  for (size_t at = g_view->text.find("\ndeleted "); at != std::string::npos;
       at = g_view->text.find("\ndeleted ", at + 1))
    ++deleted;
  EXPECT_EQ(deleted, 1u) << g_view->text;
}

}  // namespace
