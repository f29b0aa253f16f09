// Changes that race the removal: made right after the scan, or while a removal is under way,
// held there by the seam before each unlink.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/engine/deletion.h"
#include "app/engine/groups.h"
#include "app/engine/keep_policy.h"
#include "app/engine/plan.h"
#include "app/engine/scan.h"
#include "tests/kit/temp_dir.h"

namespace {

std::function<void()> g_change;

void change_before_unlink(const char*) {
  if (g_change) g_change();
}

// Scans `dir` and removes every group's copies as a run with --delete --yes does; `between`
// runs after the scan, `during` before each unlink. Returns the lines the removals reported.
std::vector<std::string> scan_and_remove(const std::string& dir,
                                         const std::function<void()>& between,
                                         const std::function<void()>& during) {
  std::vector<std::string> errors;
  scan(g_files, dir, 1, errors);
  EXPECT_TRUE(errors.empty());
  Groups groups = digest_groups(g_files, 1);
  Plan plan = build_plan(g_files, groups, KeepPolicy::newest);
  if (between) between();
  g_change = during;
  g_before_unlink = change_before_unlink;
  std::vector<std::string> lines;
  for (const PlanGroup& group : plan.groups)
    remove_copies(plan, group, [&](bool, const std::string& line) {
      lines.push_back(line);
      return true;
    });
  g_before_unlink = nullptr;
  g_change = nullptr;
  return lines;
}

// Other bytes of the same size, with the modification time put back: only the status-change
// time moved.
void rewrite_keeping_time(const std::string& path, const std::string& bytes) {
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  write_file(path, bytes);
  set_mtime(path, before.st_mtim.tv_sec);
}

// A rewrite right after the scan falls in the tick the walk began in, where the times cannot
// tell it from what the scan read: the bytes must.
TEST(DeleteRace, ARewriteInTheWalksTickIsSeen) {
  TempDir dir;
  set_mtime(dir.write("keep", "same bytes"), 300);
  std::string copy = dir.write("copy", "same bytes");
  set_mtime(copy, 100);
  std::vector<std::string> lines = scan_and_remove(
      dir.path(), [&] { rewrite_keeping_time(copy, "SAME BYTES"); }, nullptr);
  EXPECT_EQ(lines,
            std::vector<std::string>{copy + ": not deleted: its content changed since the scan"});
  EXPECT_EQ(read_file(copy), "SAME BYTES");
}

// Whatever happens to the pair while the unlink is held back, the copy's content survives:
// in the survivor, or put back at the copy's name.
TEST(DeleteRace, AChangeDuringTheRemovalPutsTheCopyBack) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> change;
    const char* copy_after;  // the copy's bytes after the run
    const char* line;        // after "COPY: "; %s is the survivor's path
  } cases[] = {
      {"the copy grows", [](const TempDir& d) { write_file(d / "copy", "shared bytes, and more"); },
       "shared bytes, and more", "not deleted: it changed during its removal and was put back"},
      {"the copy is edited", [](const TempDir& d) { write_file(d / "copy", "SHARED BYTES"); },
       "SHARED BYTES", "not deleted: it changed during its removal and was put back"},
      {"the survivor is edited, its time put back",
       [](const TempDir& d) { rewrite_keeping_time(d / "keep", "SHARED BYTES"); }, "shared bytes",
       "not deleted: the kept file %s changed during the removal; the copy was put back"},
      {"the survivor is replaced",
       [](const TempDir& d) {
         ASSERT_EQ(rename(d.write("other", "other bytes!").c_str(), (d / "keep").c_str()), 0);
       },
       "shared bytes",
       "not deleted: the kept file %s changed during the removal; the copy was put back"},
      {"the survivor is removed",
       [](const TempDir& d) { ASSERT_EQ(unlink((d / "keep").c_str()), 0); }, "shared bytes",
       "not deleted: it was the kept file %s under another name; its content was put back"},
      {"nothing changes", [](const TempDir&) {}, nullptr, "deleted"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    set_mtime(dir.write("keep", "shared bytes"), 300);
    set_mtime(dir.write("copy", "shared bytes"), 100);
    std::vector<std::string> lines = scan_and_remove(dir.path(), nullptr, [&] { c.change(dir); });
    std::string line = c.line;
    if (line.find("%s") != std::string::npos) line.replace(line.find("%s"), 2, dir / "keep");
    std::string want = c.copy_after ? dir / "copy" + ": " + line : "deleted " + dir / "copy";
    EXPECT_EQ(lines, std::vector<std::string>{want}) << c.name;
    EXPECT_EQ(read_file(dir / "copy"), c.copy_after ? c.copy_after : "") << c.name;
    EXPECT_EQ(std::filesystem::exists(dir / "copy"), c.copy_after != nullptr) << c.name;
  }
}

// A change during the removal of one copy leaves the group's other copies alone.
TEST(DeleteRace, APutBackEndsItsGroup) {
  TempDir dir;
  set_mtime(dir.write("keep", "three of us"), 300);
  set_mtime(dir.write("copy_a", "three of us"), 100);
  set_mtime(dir.write("copy_b", "three of us"), 100);
  std::vector<std::string> lines = scan_and_remove(
      dir.path(), nullptr, [&] { rewrite_keeping_time(dir / "keep", "THREE OF US"); });
  EXPECT_EQ(lines.size(), 1u);
  for (const char* copy : {"copy_a", "copy_b"})
    EXPECT_EQ(read_file(dir / copy), "three of us") << copy;
}

}  // namespace
