/*
 * Pins two checks of typed input: which words name a keep policy and which paths count as a
 * directory. The directory check answers through two strings: success fills the absolute path and
 * leaves the error empty, while a path that is no directory fills the error and leaves the other
 * string alone.
 */
#include "app/front/window_checks.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/kit/temp_dir.h"

namespace {

TEST(KeepWord, OnlyThePoliciesAsSpelled) {
  for (const char* word : {"newest", "oldest", "largest", "smallest"})
    EXPECT_TRUE(keep_word_known(word)) << word;
  for (const char* word : {"", "oldset", "Newest", "newest ", "first"})
    EXPECT_FALSE(keep_word_known(word)) << word;
}

TEST(CheckDirectory, TakesDirectoriesAndTellsTheirAbsolutePath) {
  TempDir dir;
  dir.write("tree/file", "x");
  std::filesystem::create_directory_symlink(dir / "tree", dir / "link");
  // All four spellings, the symlink included, must resolve to this one path.
  char real[PATH_MAX];
  ASSERT_NE(realpath((dir / "tree").c_str(), real), nullptr);
  std::string cwd = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is put back after the loop; the
  // checks between are EXPECTs, which do not return early.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  for (const char* typed : {"tree", "./tree/", "link", "tree/../tree"}) {
    std::string absolute, error;
    EXPECT_TRUE(check_directory(typed, absolute, error)) << typed;
    EXPECT_EQ(absolute, real) << typed;
    EXPECT_EQ(error, "");
  }
  ASSERT_EQ(chdir(cwd.c_str()), 0);
}

TEST(CheckDirectory, RefusesWhatIsNoDirectory) {
  TempDir dir;
  dir.write("file", "x");
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  // A missing name, a plain file, a path below a file and a dangling link all give the same
  // message.
  for (const std::string& typed :
       {dir / "missing", dir / "file", dir / "file/below", dir / "dangling"}) {
    std::string absolute = "unchanged", error;
    EXPECT_FALSE(check_directory(typed, absolute, error)) << typed;
    EXPECT_EQ(error, "twinsift: no such directory: " + typed);
    EXPECT_EQ(absolute, "unchanged");
  }
  if (geteuid() == 0) return;  // root looks through any mode
  dir.write("closed/inner/x", "x");
  ASSERT_EQ(chmod((dir / "closed").c_str(), 0), 0);
  std::string absolute, error;
  EXPECT_FALSE(check_directory(dir / "closed/inner", absolute, error));
  EXPECT_EQ(error,
            "twinsift: cannot open directory " + dir / "closed/inner" + ": Permission denied");
  // Restores access so that the tree below can be entered and removed again.
  chmod((dir / "closed").c_str(), 0700);
}

}  // namespace
