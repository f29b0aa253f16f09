// "Delete copies" in the window, in this process on the headless window system: the first press
// shows the plan and removes nothing, the second removes exactly that plan's copies, and anything
// in between makes the next press a first one again.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/front/logic.h"
#include "app/gui/gui_actions.h"
#include "app/gui/gui_state.h"
#include "tests/app/gui/window_session.h"
#include "tests/kit/temp_dir.h"

namespace {

constexpr int kTab = 0x09, kSpace = 0x20, kReturn = 0x0D, kEscape = 0x1B;

bool exists(const std::string& path) { return std::filesystem::exists(path); }

std::string real_path(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? real : "";
}

class WindowDelete : public WindowSession {
 protected:
  // Two equal files: a is the newer, so the plan keeps a and drops b.
  void write_pair() {
    set_mtime(dir.write("tree/a", "pair of bytes"), 2000);
    set_mtime(dir.write("tree/b", "pair of bytes"), 1000);
  }
  void type_tree() { g_dir_entry->set_text(dir / "tree"); }

  void press_delete() { click(360, 141); }
  static std::string status() { return g_status_label->text; }
  static std::string focused_name() { return focused_row() ? focused_row()->name : "nothing"; }

  TempDir dir;
};

const std::string kPending =
    "delete: 1 files, 0.00 MiB would be removed; press Delete copies again to remove them";

TEST_F(WindowDelete, TheFirstPressShowsThePlanTheSecondRemovesItsCopies) {
  write_pair();
  type_tree();
  const std::string tree = dir / "tree";
  const std::string plan = logic_run({tree, "--min-size", "1", "--keep", "newest", "--plan"}).text;
  testing::internal::CaptureStdout();
  press_delete();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), plan);  // the console's --plan, byte for byte
  EXPECT_EQ(g_view->text, plan);
  EXPECT_EQ(status(), kPending);
  EXPECT_EQ(focused_name(), "directory entry");
  EXPECT_TRUE(exists(tree + "/a") && exists(tree + "/b"));

  // b becomes the newer: a new scan would keep it, the plan shown does not.
  set_mtime(tree + "/b", 3000);
  for (int i = 0; i < 6; ++i) key(kTab);
  ASSERT_EQ(focused_name(), "Delete copies");
  testing::internal::CaptureStdout();
  key(kSpace, " ");
  const std::string echo = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(exists(tree + "/a"));
  EXPECT_FALSE(exists(tree + "/b"));
  EXPECT_NE(echo.find("deleted " + tree + "/b\n"), std::string::npos) << echo;
  EXPECT_EQ(status(), "delete: rc 0 in " + real_path(tree));
  EXPECT_EQ(focused_name(), "directory entry");

  // The plan went with the deletion: a repeated press shows a new plan and removes nothing.
  key(kReturn, "\r");
  press_delete();
  EXPECT_EQ(status(), "delete: rc 0 in " + real_path(tree) + ", nothing to remove");
  EXPECT_FALSE(delete_pending());
  EXPECT_TRUE(exists(tree + "/a"));
}

TEST_F(WindowDelete, AFileChangedSinceThePlanIsRefusedAndSaysSo) {
  write_pair();
  type_tree();
  press_delete();
  write_file(dir / "tree/b", "PAIR OF BYTES");
  press_delete();
  EXPECT_EQ(read_file(dir / "tree/b"), "PAIR OF BYTES");
  EXPECT_EQ(read_file(dir / "tree/a"), "pair of bytes");
  const std::string refused = dir / "tree/b" + ": not deleted: its content changed since the scan";
  EXPECT_NE(g_view->text.find(refused + "\n"), std::string::npos) << g_view->text;
  EXPECT_EQ(g_summary_label->text, refused);
}

// Each of these between the two presses leaves the second a first press: it shows the plan
// again and removes nothing.
TEST_F(WindowDelete, AnythingBetweenThePressesDropsThePlan) {
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* status;  // right after it; null: the status of the action it ran
  };
  const char* const cancelled = "delete: cancelled, nothing removed";
  const Case cases[] = {
      {"Return in the directory entry", [this] { key(kReturn, "\r"); }, nullptr},
      {"Space typed into the directory entry", [this] { key(kSpace, " "); }, cancelled},
      {"a character typed and taken back",
       [this] {
         key('X', "x");
         key(0x08);
       },
       cancelled},
      {"an edit of the minimum size",
       [this] {
         click(235, 68);
         key('0', "0");
       },
       cancelled},
      {"the check box", [this] { click(620, 68); }, cancelled},
      {"Escape", [this] { key(kEscape, "\x1b"); }, cancelled},
      {"Scan", [this] { click(80, 141); }, nullptr},
      {"Plan", [this] { click(210, 141); }, nullptr},
      {"Run selftest", [this] { click(525, 141); }, nullptr},
      {"Show mock", [this] { click(675, 141); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_pair();
    type_tree();
    g_min_entry->set_text("1");
    g_json_check->set_active(false);
    press_delete();
    ASSERT_EQ(status(), kPending);
    c.act();
    EXPECT_FALSE(delete_pending());
    if (c.status) {
      EXPECT_EQ(status(), c.status);
    }
    // The typed text stays what it was, so that the next press plans the same tree.
    type_tree();
    press_delete();
    EXPECT_TRUE(exists(dir / "tree/b"));
    EXPECT_TRUE(delete_pending());
    drop_pending_delete();
  }
}

// Refused entries show their error in the view, the summary and the status, and run nothing.
TEST_F(WindowDelete, EntriesRefusedBeforeAnythingRuns) {
  write_pair();
  const std::string file = dir.write("file", "x");
  struct Case {
    std::string directory, keep, error_line, status;
  };
  const Case cases[] = {
      {dir / "missing", "newest", "twinsift: no such directory: " + dir / "missing",
       "delete: no such directory"},
      {file, "newest", "twinsift: no such directory: " + file, "delete: no such directory"},
      {dir / "tree", "oldset", "twinsift: keep must be newest, oldest, largest or smallest",
       "delete: unknown keep word"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    g_dir_entry->set_text(c.directory);
    g_keep_entry->set_text(c.keep);
    testing::internal::CaptureStderr();
    press_delete();
    press_delete();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error_line + "\n" + c.error_line + "\n");
    EXPECT_EQ(g_view->text, c.error_line + "\n");
    EXPECT_EQ(g_summary_label->text, c.error_line);
    EXPECT_EQ(status(), c.status);
    EXPECT_TRUE(exists(dir / "tree/b"));
  }
}

// A relative directory is scanned from the working directory, and the status says which one.
TEST_F(WindowDelete, TheStatusNamesTheAbsoluteDirectory) {
  write_pair();
  const std::string cwd = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  g_dir_entry->set_text("./tree");
  click(80, 141);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  EXPECT_EQ(status(), "scan: rc 0 in " + real_path(dir / "tree"));
  EXPECT_NE(g_view->text.find("KEEP (newest): ./tree/a\n"), std::string::npos) << g_view->text;
}

}  // namespace
