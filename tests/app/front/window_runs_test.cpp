// The window's runs in process: what they echo, what they show, and that a deletion acts on the
// plan that was shown, not on a new scan.
#include "app/front/window_runs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/front/logic.h"
#include "app/front/selftest.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/tricky_names.h"

namespace {

// getline drops the newline and yields no extra entry after the last one: "a\n\nb\n" gives three
// lines, the middle one empty. The line counts below rely on this.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Covers only the console side of a run, meaning text, errors and return code; the text shown in
// the window is checked separately.
void expect_same(const Result& got, const Result& want) {
  EXPECT_EQ(got.text, want.text);
  EXPECT_EQ(got.errors, want.errors);
  EXPECT_EQ(got.rc, want.rc);
}

TEST(WindowRun, EchoesTheConsoleAndShowsEveryNameOnItsOwnLine) {
  TempDir dir;
  for (const TrickyName& name : kTrickyNames) dir.write(name.bytes, "the same bytes");
  for (bool json : {false, true}) {
    std::vector<std::string> args = {dir.path(), "--plan"};
    if (json) args.push_back("--json");
    ShownPlan plan;
    WindowResult run = window_run(args, plan);
    // A second, independent run through logic_run gives the expected console result. This works
    // because --plan leaves the tree as it is.
    expect_same(run.console, logic_run(args));
    // All files hold the same 14 bytes and so form one group with one survivor. With five names
    // that would be 4 copies and 56 bytes.
    EXPECT_EQ(plan.copies(), std::size(kTrickyNames) - 1);
    EXPECT_EQ(plan.copy_bytes(), 14u * (std::size(kTrickyNames) - 1));
    if (json) {
      // The JSON form is a single line, so a raw newline in a file name would break this count.
      EXPECT_EQ(lines_of(run.shown).size(), 1u);
      EXPECT_NE(run.shown.find("\"" + dir / "esc\\u001b[31mred.txt\""), std::string::npos);
      continue;
    }
    // Header, one line per file, the empty line and the summary.
    std::vector<std::string> lines = lines_of(run.shown);
    ASSERT_EQ(lines.size(), std::size(kTrickyNames) + 3) << run.shown;
    // Skips the header in front and the empty line and summary at the end. Being a set, it shrinks
    // if two names are shown alike, and the size check then fails.
    std::set<std::string> members(lines.begin() + 1, lines.end() - 2);
    EXPECT_EQ(members.size(), std::size(kTrickyNames));
    for (const TrickyName& name : kTrickyNames)
      EXPECT_NE(run.shown.find(dir / name.shown + "\n"), std::string::npos) << name.shown;
  }
}

// A self-test, a refused option and a help request leave the plan empty, and the window then shows
// the console text unchanged.
TEST(WindowRun, RunsWithoutAScanKeepNoPlan) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--selftest"}, {".", "--bogus"}, {"--help"}}) {
    ShownPlan plan;
    WindowResult run = window_run(args, plan);
    EXPECT_TRUE(plan.empty()) << args[0];
    expect_same(run.console, logic_run(args));
    EXPECT_EQ(run.shown, run.console.text);
  }
}

// a is the newer of the pair when the plan is made, so it is shown as kept; then b is touched
// and would be kept by a new scan.
TEST(DeleteShownPlan, RemovesWhatThePlanShowedAgainstItsSurvivor) {
  TempDir dir;
  set_mtime(dir.write("a", "pair of bytes"), 2000);
  set_mtime(dir.write("b", "pair of bytes"), 1000);
  ShownPlan plan;
  WindowResult shown = window_run({dir.path(), "--plan"}, plan);
  // An ASSERT, because the rest means something only if the plan keeps a.
  ASSERT_NE(shown.console.text.find("KEEP (newest): " + dir / "a\n"), std::string::npos);
  set_mtime(dir / "b", 3000);
  run_selftest();  // another run in between leaves the kept plan alone

  // The plan is moved in, so a plan that was shown serves for one deletion.
  WindowResult removed = delete_shown_plan(std::move(plan));
  EXPECT_TRUE(std::filesystem::exists(dir / "a"));
  EXPECT_FALSE(std::filesystem::exists(dir / "b"));
  EXPECT_NE(removed.console.text.find("   DROP " + dir / "b\ndeleted " + dir / "b\n"),
            std::string::npos)
      << removed.console.text;
  EXPECT_TRUE(removed.console.errors.empty());
  EXPECT_EQ(removed.shown, removed.console.text);
}

// One refused file does not stop the run: "edited" stays with its new content and is reported,
// while the untouched copy "same" is still deleted.
TEST(DeleteShownPlan, RefusesAFileChangedSinceThePlanAndSaysWhy) {
  TempDir dir;
  set_mtime(dir.write("keep", "three alike"), 3000);
  set_mtime(dir.write("edited", "three alike"), 2000);
  set_mtime(dir.write("same", "three alike"), 1000);
  ShownPlan plan;
  window_run({dir.path(), "--plan"}, plan);
  // The new text has the same 11 bytes of length as the old one, so the size alone does not give
  // the change away.
  write_file(dir / "edited", "THREE ALIKE");
  WindowResult removed = delete_shown_plan(std::move(plan));
  EXPECT_EQ(removed.console.errors,
            std::vector<std::string>{dir / "edited" + ": not deleted: its content changed since "
                                                      "the scan"});
  EXPECT_EQ(read_file(dir / "edited"), "THREE ALIKE");
  EXPECT_EQ(read_file(dir / "keep"), "three alike");
  EXPECT_FALSE(std::filesystem::exists(dir / "same"));
}

// The second step prints what a console deletion of the same tree prints.
TEST(DeleteShownPlan, EchoesTheConsolesDeletion) {
  TempDir dir;
  // Fixed times make the choice repeatable: with --keep oldest, one/y (400) and two/z (300)
  // survive and the other two files are deleted. Both deletions therefore start from an equal
  // tree.
  auto make_tree = [&] {
    set_mtime(dir.write("one/x", "first pair"), 500);
    set_mtime(dir.write("one/y", "first pair"), 400);
    set_mtime(dir.write("two/line\nfeed", "second pair"), 900);
    set_mtime(dir.write("two/z", "second pair"), 300);
  };
  for (bool json : {false, true}) {
    make_tree();
    std::vector<std::string> args = {dir.path(), "--keep", "oldest"};
    if (json) args.push_back("--json");
    ShownPlan plan;
    // --plan goes in last, after the optional --json, because the console run below replaces the
    // last argument with --delete.
    args.push_back("--plan");
    window_run(args, plan);
    WindowResult removed = delete_shown_plan(std::move(plan));
    // The window's deletion has removed two files, so the tree is built again before the console
    // deletes from it.
    make_tree();
    args.back() = "--delete";
    args.push_back("--yes");
    expect_same(removed.console, logic_run(args));
    // The newline in the file name must be shown as a backslash and an n in both forms, so that
    // the name stays on one line.
    EXPECT_NE(removed.shown.find(json ? "two/line\\nfeed" : "deleted " + dir / "two/line\\nfeed\n"),
              std::string::npos)
        << removed.shown;
  }
}

}  // namespace
