// Deleting the copies: the one prompt, its answers, and the checks against the scan.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

bool exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

// Three groups; the first in report order (digest 1e7c...) has two members. Newest survives.
void write_three_groups(const TempDir& dir) {
  set_mtime(dir.write("g1_keep", "group one"), 300);
  set_mtime(dir.write("g1_copy", "group one"), 100);
  set_mtime(dir.write("g2_keep", "group two!"), 300);
  set_mtime(dir.write("g2_copy", "group two!"), 100);
  set_mtime(dir.write("g3_keep", "group three"), 300);
  set_mtime(dir.write("g3_copy_a", "group three"), 100);
  set_mtime(dir.write("g3_copy_b", "group three"), 100);
}

std::string report_until_prompt(const TempDir& dir) {
  ProgramRun plan = run_twinsift({dir.path(), "--plan"});
  // The plan's lines for the first group are the delete run's lines before the prompt.
  size_t second_group = plan.out.find("\n== ") + 1;
  return plan.out.substr(0, second_group);
}

TEST(Delete, OnePromptCountsEveryCopyOfTheRun) {
  TempDir dir;
  write_three_groups(dir);
  std::string first_group = report_until_prompt(dir);
  ProgramOptions answer;
  answer.input = "y\n";
  ProgramRun run = run_twinsift({dir.path(), "--delete"}, answer);
  EXPECT_EQ(run.out.substr(0, first_group.size() + 22), first_group + "Delete 4 files? [y/N] ");
  EXPECT_EQ(run.out.find("[y/N]", first_group.size() + 22), std::string::npos);  // asked once
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  for (const char* copy : {"g1_copy", "g2_copy", "g3_copy_a", "g3_copy_b"}) {
    EXPECT_FALSE(exists(dir / copy)) << copy;
    EXPECT_NE(run.out.find("deleted " + dir / copy + "\n"), std::string::npos) << copy;
  }
  for (const char* keep : {"g1_keep", "g2_keep", "g3_keep"}) EXPECT_TRUE(exists(dir / keep)) << keep;
  EXPECT_NE(run.out.find("\n3 duplicate groups, 7 duplicate files"), std::string::npos);
}

TEST(Delete, AnythingButYesAbortsBeforeTheFirstRemoval) {
  for (const char* input : {"n\n", "\n", "", "no way\n", "x"}) {
    TempDir dir;
    write_three_groups(dir);
    std::string first_group = report_until_prompt(dir);
    ProgramOptions answer;
    answer.input = input;
    ProgramRun run = run_twinsift({dir.path(), "--delete"}, answer);
    EXPECT_EQ(run.out, first_group + "Delete 4 files? [y/N] aborted\n") << "answer '" << input << "'";
    EXPECT_EQ(run.status, 1);
    for (const char* copy : {"g1_copy", "g2_copy", "g3_copy_a", "g3_copy_b"}) EXPECT_TRUE(exists(dir / copy));
  }
  TempDir dir;
  write_three_groups(dir);
  ProgramOptions answer;
  answer.input = "Yes\n";
  EXPECT_EQ(run_twinsift({dir.path(), "--delete"}, answer).status, 0);
  EXPECT_FALSE(exists(dir / "g1_copy"));
}

TEST(Delete, YesSkipsThePromptAndPlanRemovesNothing) {
  TempDir dir;
  write_three_groups(dir);
  ProgramRun plan = run_twinsift({dir.path(), "--plan"});
  EXPECT_TRUE(exists(dir / "g1_copy"));
  ProgramRun run = run_twinsift({dir.path(), "--delete", "--yes"});
  EXPECT_EQ(run.out.find("[y/N]"), std::string::npos);
  EXPECT_NE(run.out.find("   DROP " + dir / "g1_copy\ndeleted " + dir / "g1_copy\n"), std::string::npos);
  EXPECT_FALSE(exists(dir / "g3_copy_b"));
  EXPECT_EQ(run.status, 0);
}

TEST(Delete, JsonStaysOneDocumentOnStandardOutput) {
  TempDir dir;
  write_three_groups(dir);
  std::string document = run_twinsift({dir.path(), "--json"}).out;
  ProgramOptions answer;
  answer.input = "n\n";
  ProgramRun aborted = run_twinsift({dir.path(), "--json", "--delete"}, answer);
  EXPECT_EQ(aborted.out, "");
  EXPECT_EQ(aborted.err, "Delete 4 files? [y/N] aborted\n");
  EXPECT_EQ(aborted.status, 1);

  answer.input = "y\n";
  ProgramRun run = run_twinsift({dir.path(), "--delete", "--json"}, answer);
  EXPECT_EQ(run.out, document);
  EXPECT_EQ(run.err.substr(0, 22), "Delete 4 files? [y/N] ");
  EXPECT_NE(run.err.find("deleted " + dir / "g3_copy_b\n"), std::string::npos);
  EXPECT_FALSE(exists(dir / "g3_copy_b"));
  EXPECT_EQ(run.status, 0);
}

TEST(Delete, FilesChangedSinceTheScanAreNotRemoved) {
  TempDir dir;
  set_mtime(dir.write("modified_keep", "aa"), 300);
  set_mtime(dir.write("modified_copy", "aa"), 100);
  set_mtime(dir.write("replaced_keep", "bbb"), 300);
  set_mtime(dir.write("replaced_copy", "bbb"), 100);
  set_mtime(dir.write("removed_keep", "cccc"), 300);
  set_mtime(dir.write("removed_copy", "cccc"), 100);
  set_mtime(dir.write("lost_keep", "ddddd"), 300);
  set_mtime(dir.write("lost_copy", "ddddd"), 100);
  set_mtime(dir.write("linked_keep", "eeeeee"), 300);
  set_mtime(dir.write("linked_copy", "eeeeee"), 100);
  set_mtime(dir.write("intact_keep", "fffffff"), 300);
  set_mtime(dir.write("intact_copy", "fffffff"), 100);
  ProgramOptions options;
  options.input = "y\n";
  options.wait_for = "[y/N] ";
  options.before_input = [&] {
    dir.write("modified_copy", "xx");  // same inode, same size, new content and time
    // Same bytes and time, saved over the copy by rename as editors do: another inode.
    set_mtime(dir.write("replaced_copy.new", "bbb"), 100);
    ASSERT_EQ(rename((dir / "replaced_copy.new").c_str(), (dir / "replaced_copy").c_str()), 0);
    unlink((dir / "removed_copy").c_str());
    unlink((dir / "lost_keep").c_str());
    unlink((dir / "linked_copy").c_str());
    ASSERT_EQ(symlink("linked_keep", (dir / "linked_copy").c_str()), 0);
  };
  ProgramRun run = run_twinsift({dir.path(), "--delete"}, options);
  EXPECT_EQ(run.status, 0);
  std::string want_err;
  for (const std::string& line : {
           dir / "modified_copy" + ": not deleted: changed since the scan",
           dir / "replaced_copy" + ": not deleted: changed since the scan",
           dir / "removed_copy" + ": No such file or directory",
           dir / "lost_copy" + ": not deleted: the kept file " + dir / "lost_keep" + " is missing or changed",
           dir / "linked_copy" + ": not deleted: not a regular file",
       })
    EXPECT_NE(run.err.find(line + "\n"), std::string::npos) << line << "\n" << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 5);
  EXPECT_NE(run.out.find("deleted " + dir / "intact_copy\n"), std::string::npos);
  EXPECT_EQ(run.out.find("deleted " + dir / "modified"), std::string::npos);
  for (const char* name : {"modified_copy", "replaced_copy", "lost_copy", "linked_copy", "linked_keep"})
    EXPECT_TRUE(exists(dir / name)) << name;
  EXPECT_FALSE(exists(dir / "intact_copy"));
}

TEST(Delete, AFailedRemovalIsOneErrorLineAndTheRunSucceeds) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
  TempDir dir;  // owned by root: the unprivileged run may read it but not remove from it
  chmod(dir.path().c_str(), 0755);
  set_mtime(dir.write("keep", "shared"), 300);
  set_mtime(dir.write("copy", "shared"), 100);
  ProgramOptions nobody;
  nobody.as_nobody = true;
  ProgramRun run = run_twinsift({dir.path(), "--delete", "--yes"}, nobody);
  EXPECT_EQ(run.err, dir / "copy" + ": Permission denied\n");
  EXPECT_EQ(run.out.find("deleted"), std::string::npos);
  EXPECT_TRUE(exists(dir / "copy"));
  EXPECT_EQ(run.status, 0);
}

TEST(Delete, ACopyReachedThroughALinkIsNeverRemoved) {
  TempDir outside, dir;
  set_mtime(outside.write("target", "linked bytes"), 100);
  ASSERT_EQ(symlink((outside / "target").c_str(), (dir / "link").c_str()), 0);
  set_mtime(dir.write("real", "linked bytes"), 300);
  ProgramRun run = run_twinsift({dir.path(), "--delete", "--yes"});
  EXPECT_EQ(run.err, dir / "link" + ": not deleted: not a regular file\n");
  EXPECT_TRUE(exists(dir / "link"));
  EXPECT_EQ(read_file(outside / "target"), "linked bytes");
}

}  // namespace
