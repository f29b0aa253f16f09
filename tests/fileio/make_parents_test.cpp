/*
 * Checks that ov_make_parent_dirs creates the directories a file path needs and reports what it
 * made, and that ov_remove_made_dirs then takes those away. The first test compares the disk, the
 * returned list and the disk after removal with one expected set. The second puts an existing
 * directory and a plain file in the way.
 */
#include "fileio/make_parents.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/kit/temp_dir.h"

namespace {

// Every directory below `root`, as paths relative to it.
std::set<std::string> directories_below(const std::string& root) {
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // is_directory() follows symbolic links, so the second check keeps a link to a directory out
    // of the set.
    if (entry.is_directory() && !entry.is_symlink())
      found.insert(std::filesystem::relative(entry.path(), root).string());
  }
  return found;
}

// Relative paths, so the cases can use "." and plain names; run inside a fresh directory.
TEST(MakeParentDirs, CreatesEachMissingParentAndNothingElse) {
  struct Case {
    std::string path;
    std::set<std::string> made;
  };
  const Case cases[] = {
      {"run.csv", {}},
      {"logs/2024/run.csv", {"logs", "logs/2024"}},
      {"./out/x.csv", {"out"}},
      {"a//b/x.png", {"a", "a/b"}},
      {"trailing/", {"trailing"}},
      {"dir/sub/", {"dir", "dir/sub"}},
  };
  const std::string old_cwd = std::filesystem::current_path().string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TempDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    const std::vector<std::string> made = ov_make_parent_dirs(c.path);
    EXPECT_EQ(directories_below(dir.path()), c.made);
    std::set<std::string> reported;
    // Normalising lets a reported "./out" match the plain "out" of the table.
    for (const std::string& d : made)
      reported.insert(std::filesystem::path(d).lexically_normal().string());
    EXPECT_EQ(reported, c.made);
    ov_remove_made_dirs(made);
    EXPECT_EQ(directories_below(dir.path()), std::set<std::string>{});
    // Leave before dir goes out of scope; old_cwd is absolute, so it still resolves from inside
    // dir.
    ASSERT_EQ(chdir(old_cwd.c_str()), 0);
  }
}

TEST(MakeParentDirs, ExistingDirectoriesAndBlockingFilesAreLeftAlone) {
  TempDir dir;
  const std::string kept = dir.write("logs/old.csv", "old");
  const std::string blocker = dir.write("plain-file", "x");
  ov_make_parent_dirs(dir / "logs/new/run.csv");
  ov_make_parent_dirs(blocker + "/sub/run.csv");
  EXPECT_EQ(directories_below(dir.path()), (std::set<std::string>{"logs", "logs/new"}));
  EXPECT_EQ(read_file(kept), "old");
  EXPECT_EQ(read_file(blocker), "x");
}

}  // namespace
