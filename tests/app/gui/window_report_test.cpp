// The report in the window, in this process on the headless window system: every name on a line
// of its own as it is, and a real scan's or plan's lines, when they wrap, continue under the path
// and not under their tag.
#include <gtest/gtest.h>

#include <algorithm>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/gui/action_args.h"
#include "app/gui/gui_actions.h"
#include "app/gui/gui_state.h"
#include "tests/app/gui/window_session.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/tricky_names.h"
#include "toolkit/widgets/text_rows.h"

namespace {

class WindowReport : public WindowSession {};

// Names that would look alike, break lines or lose characters as bytes: each member's line ends
// in its own visible name, and the summary stays the report's last line.
TEST_F(WindowReport, EveryNameIsShownOnALineOfItsOwnAsItIs) {
  TempDir dir;
  for (const TrickyName& name : kTrickyNames) dir.write("t/" + std::string(name.bytes), "alike");
  g_dir_entry->set_text(dir / "t");
  click(210, 141);  // Plan
  std::vector<std::string> lines;
  std::istringstream in(g_view->text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The group's header, its members, the empty line and the summary.
  ASSERT_EQ(lines.size(), std::size(kTrickyNames) + 3) << g_view->text;
  const std::set<std::string> members(lines.begin() + 1, lines.end() - 2);
  EXPECT_EQ(members.size(), std::size(kTrickyNames));
  for (const TrickyName& name : kTrickyNames) {
    const std::string path = dir / "t/" + name.shown;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.ends_with(" " + path); }),
              1)
        << name.shown;
  }
  EXPECT_EQ(g_summary_label->text, lines.back());
  EXPECT_EQ(lines.back(), "1 duplicate groups, 7 duplicate files, 30 bytes wasted (0.00 MiB)");
}

TEST_F(WindowReport, WrappedPathsContinueUnderTheirStartAfterEveryTag) {
  struct Case {
    GuiAction action;
    const char* keep;
  };
  const std::string name(150, 'n');  // every member line wraps
  for (const Case& c : {Case{GuiAction::scan, "newest"}, Case{GuiAction::scan, "oldest"},
                        Case{GuiAction::plan, "largest"}, Case{GuiAction::plan, "smallest"}}) {
    SCOPED_TRACE(c.keep);
    TempDir dir;
    set_mtime(dir.write("a/" + name, "twin"), 100);
    set_mtime(dir.write("b/" + name, "twin"), 200);
    set_mtime(dir.write("c/" + name, "twin"), 300);
    g_dir_entry->set_text(dir.path());
    g_keep_entry->set_text(c.keep);
    run_action(c.action, [] {});
    const std::string& report = g_view->text;
    ASSERT_NE(report.find("1 duplicate groups"), std::string::npos) << report;

    // The rows as the view cuts them, in the 8-pixel table so that a column is 8 pixels.
    xf::RowRules rules;
    rules.avail = 1000;  // the group's header line fits, the member lines do not
    rules.heads = g_view->hanging_heads;
    std::vector<xf::TextRow> rows;
    xf::build_text_rows(xf::font_advances(nullptr), report, rules, rows);
    int members = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const std::size_t line = report.rfind('\n', std::size_t(rows[i].start - 1)) + 1;
      if (std::size_t(rows[i].start) == line) continue;  // a line's first row
      const std::size_t path = report.find(dir.path(), line);
      ASSERT_LT(path, std::size_t(rows[i].start)) << "the tag alone on its row";
      EXPECT_EQ(rows[i].indent, 8 * int(path - line)) << report.substr(line, path - line);
      members += rows[i - 1].start == int(line);
    }
    EXPECT_EQ(members, 3);  // the kept file and both copies
  }
}

}  // namespace
