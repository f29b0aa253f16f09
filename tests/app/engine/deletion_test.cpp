// Deleting the copies: the one prompt, its answers, and the checks against the scan.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/kit/private_mounts.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace {

bool exists(const std::string& path) {
  return std::filesystem::exists(std::filesystem::symlink_status(path));
}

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
  for (const char* keep : {"g1_keep", "g2_keep", "g3_keep"})
    EXPECT_TRUE(exists(dir / keep)) << keep;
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
    EXPECT_EQ(run.out, first_group + "Delete 4 files? [y/N] aborted\n")
        << "answer '" << input << "'";
    EXPECT_EQ(run.status, 1);
    for (const char* copy : {"g1_copy", "g2_copy", "g3_copy_a", "g3_copy_b"})
      EXPECT_TRUE(exists(dir / copy));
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
  EXPECT_NE(run.out.find("   DROP " + dir / "g1_copy\ndeleted " + dir / "g1_copy\n"),
            std::string::npos);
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
  set_mtime(dir.write("rewritten_keep", "gggggggg"), 300);
  set_mtime(dir.write("rewritten_copy", "gggggggg"), 100);
  set_mtime(dir.write("rewound_keep", "hhhhhhhhh"), 300);
  set_mtime(dir.write("rewound_copy", "hhhhhhhhh"), 100);
  set_mtime(dir.write("recreated_keep", "iiiiiiiiii"), 300);
  set_mtime(dir.write("recreated_copy", "iiiiiiiiii"), 100);
  set_mtime(dir.write("swapped_keep", "jjjjjjjjjjj"), 300);
  set_mtime(dir.write("swapped/copy", "jjjjjjjjjjj"), 100);
  std::string recreated_reason;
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
    // Same size and modification time as scanned, other bytes: as an in-place sync that keeps
    // times leaves them, or a rewrite within the second. The status-change time still moved.
    set_mtime(dir.write("rewritten_copy", "GGGGGGGG"), 100);
    set_mtime(dir.write("rewound_keep", "HHHHHHHHH"), 300);
    struct stat before, after;
    stat((dir / "recreated_copy").c_str(), &before);
    unlink((dir / "recreated_copy").c_str());  // the new file may get the same inode number
    set_mtime(dir.write("recreated_copy", "IIIIIIIIII"), 100);
    stat((dir / "recreated_copy").c_str(), &after);
    recreated_reason = before.st_ino == after.st_ino ? "its content changed since the scan"
                                                     : "it was replaced by another file";
    // The directory becomes a link to where it went: the copy is the file scanned, but now
    // reached through a link.
    ASSERT_EQ(rename((dir / "swapped").c_str(), (dir / "swapped.real").c_str()), 0);
    ASSERT_EQ(symlink("swapped.real", (dir / "swapped").c_str()), 0);
  };
  ProgramRun run = run_twinsift({dir.path(), "--delete"}, options);
  EXPECT_EQ(run.status, 0);
  std::string want_err;
  for (const std::string& line : {
           dir / "modified_copy" + ": not deleted: its content changed since the scan",
           dir / "replaced_copy" + ": not deleted: it was replaced by another file",
           dir / "removed_copy" + ": No such file or directory",
           dir / "lost_copy" + ": not deleted: the kept file " + dir / "lost_keep" + " is gone",
           dir / "linked_copy" + ": not deleted: not a regular file",
           dir / "rewritten_copy" + ": not deleted: its content changed since the scan",
           dir / "rewound_copy" + ": not deleted: the kept file " + dir / "rewound_keep" +
               " has other content now",
           dir / "recreated_copy" + ": not deleted: " + recreated_reason,
           dir / "swapped/copy" + ": not deleted: reached through a link",
       })
    EXPECT_NE(run.err.find(line + "\n"), std::string::npos) << line << "\n" << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 9);
  EXPECT_NE(run.out.find("deleted " + dir / "intact_copy\n"), std::string::npos);
  EXPECT_EQ(run.out.find("deleted " + dir / "modified"), std::string::npos);
  for (const char* name :
       {"modified_copy", "replaced_copy", "lost_copy", "linked_copy", "linked_keep",
        "rewritten_copy", "rewound_copy", "recreated_copy", "swapped.real/copy"})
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

// A copy reached through a link is never removed, whatever the link leads to (a file or a
// directory outside the tree, the tree's own parent), and never kept while the tree holds a real
// copy, even when it is the newest: the tree must not end up with only a link to a file it does
// not own.
TEST(Delete, LinksAreNeitherRemovedNorKept) {
  enum class Link { to_file, to_directory, to_parent };
  struct Case {
    const char* name;
    Link link;
    long long linked_mtime;  // the real copy's is 200
  } cases[] = {
      {"older link to a file outside", Link::to_file, 100},
      {"newer link to a file outside", Link::to_file, 300},
      {"older file behind a link to a directory outside", Link::to_directory, 100},
      {"newer file behind a link to a directory outside", Link::to_directory, 300},
      {"a sibling's file behind up -> ..", Link::to_parent, 300},
  };
  for (const Case& c : cases) {
    TempDir top;  // top/tree is scanned
    std::string tree = top / "tree", real = top / "tree/real";
    set_mtime(top.write("tree/real", "linked bytes"), 200);
    std::string target, link, linked_copy;
    if (c.link == Link::to_file) {
      target = top.write("outside/target", "linked bytes");
      link = linked_copy = tree + "/link";
      ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    } else if (c.link == Link::to_directory) {
      target = top.write("outside/copy", "linked bytes");
      link = tree + "/dlink";
      linked_copy = link + "/copy";
      ASSERT_EQ(symlink((top / "outside").c_str(), link.c_str()), 0);
    } else {
      target = top.write("sibling/copy", "linked bytes");
      link = tree + "/up";
      linked_copy = link + "/sibling/copy";
      ASSERT_EQ(symlink("..", link.c_str()), 0);
    }
    set_mtime(target, c.linked_mtime);

    ProgramRun run = run_twinsift({tree, "--delete", "--yes"});
    EXPECT_NE(run.out.find("   KEEP (newest): " + real + "\n   DROP " + linked_copy + "\n"),
              std::string::npos)
        << c.name << "\n"
        << run.out;
    EXPECT_EQ(run.err, linked_copy + ": not deleted: reached through a link\n") << c.name;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file(real), "linked bytes") << c.name;
    EXPECT_EQ(read_file(target), "linked bytes") << c.name;
    EXPECT_TRUE(exists(link)) << c.name;
  }
}

// An overlay mount and its upper directory, both in the tree, show one stored file under two
// identities. Whichever of them survives, removing the other takes the stored file away with
// it: its content must be put back, with one error line and no "deleted" line.
TEST(Delete, OneFileUnderTwoIdentitiesIsNeverLost) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
  struct Case {
    const char* merged;  // names in the tree: the one that sorts first survives
    const char* upper;
  } cases[] = {{"a_merged", "b_upper"}, {"b_merged", "a_upper"}};
  for (const Case& c : cases) {
    TempDir top;  // top/tree is scanned
    for (const char* dir : {"lower", "work", "tree"}) std::filesystem::create_directory(top / dir);
    std::string merged = top / "tree/" + c.merged, upper = top / "tree/" + c.upper;
    std::filesystem::create_directory(merged);
    std::filesystem::create_directory(upper);
    ProgramOptions overlay;
    overlay.env = {
        {"LOWER", top / "lower"}, {"UPPER", upper}, {"WORK", top / "work"}, {"MERGED", merged}};
    // In a mount namespace of its own, gone with the run.
    const char* script =
        "mount -t overlay overlay -o \"lowerdir=$LOWER,upperdir=$UPPER,workdir=$WORK\" \"$MERGED\" "
        "|| exit 77\n"
        "printf 'the only copy' > \"$MERGED/file\" && exec \"$0\" \"$@\"\n";
    ProgramRun run = run_program({"unshare", "--mount", "--propagation", "private", "sh", "-c",
                                  script, TWINSIFT_BIN, top / "tree", "--delete", "--yes"},
                                 overlay);
    if (run.status == 77 || run.err.find("unshare failed") != std::string::npos)
      GTEST_SKIP() << run.err;
    std::string first = std::string(c.merged) < c.upper ? merged : upper;
    std::string second = first == merged ? upper : merged;
    EXPECT_NE(run.out.find("   KEEP (newest): " + first + "/file\n   DROP " + second + "/file\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("deleted"), std::string::npos);
    EXPECT_EQ(run.err, second + "/file: not deleted: it was the kept file " + first +
                           "/file under another name; its content was put back\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file(upper + "/file"), "the only copy") << c.merged;
  }
}

// A run stopped part-way has written "deleted PATH" for exactly the copies that are gone. The
// stream the lines go to is a pipe of one page, so wherever SIGTERM finds the run, it has not
// got far.
TEST(Delete, AnInterruptedRunHasSaidWhatItRemoved) {
  struct Case {
    std::vector<std::string> args;  // after the directory
    int stream;                     // where the "deleted" lines go
  } cases[] = {{{"--delete", "--yes"}, 1}, {{"--json", "--delete", "--yes"}, 2}};
  for (const Case& c : cases) {
    TempDir dir;
    constexpr int kGroups = 300;
    std::vector<std::string> copies;
    for (int g = 0; g < kGroups; ++g) {
      std::string content = "group " + std::to_string(1000 + g);  // one size, distinct bytes
      set_mtime(dir.write("keep" + std::to_string(g), content), 300);
      copies.push_back(dir.write("copy" + std::to_string(g), content));
      set_mtime(copies.back(), 100);
    }
    int lines[2];
    ASSERT_EQ(pipe2(lines, O_CLOEXEC), 0);
    fcntl(lines[1], F_SETPIPE_SZ, 4096);
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 3 - c.stream);
      dup2(lines[1], c.stream);
      std::vector<std::string> args = {dir.path()};
      args.insert(args.end(), c.args.begin(), c.args.end());
      ProgramOptions no_display;
      no_display.env["DISPLAY"] = std::nullopt;
      exec_child(twinsift_argv(args), no_display);
    }
    close(lines[1]);
    // Stopped as soon as it has said it removed something: it can write at most one page more
    // before it waits for the reader, so it is stopped part-way wherever it is then.
    std::string out;
    char buffer[4096];
    for (ssize_t got; out.find("deleted ") == std::string::npos &&
                      (got = read(lines[0], buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<size_t>(got));
    kill(pid, SIGTERM);
    for (ssize_t got; (got = read(lines[0], buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<size_t>(got));
    close(lines[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.args[0];
    int gone = 0;
    for (const std::string& copy : copies) {
      bool said = out.find("deleted " + copy + "\n") != std::string::npos;
      EXPECT_EQ(said, !exists(copy)) << c.args[0] << ": " << copy;
      gone += !exists(copy);
    }
    EXPECT_GT(gone, 0) << c.args[0];
    EXPECT_LT(gone, kGroups) << c.args[0] << ": the run was not stopped part-way";
  }
}

// The files of a script that copies or touches a tree and runs twinsift at once: their status
// changed within moments of the walk, so their times prove nothing and the bytes decide.
// `a` is the newest and survives.
void write_fresh_trio(const TempDir& dir) {
  for (auto [name, mtime] : {std::pair{"a", 1000}, {"b", 500}, {"c", 200}})
    set_mtime(dir.write(name, "hello\n"), mtime);
}

TEST(Delete, FreshCopiesAreDeleted) {
  struct Case {
    std::vector<std::string> args;
    const char* input;
  } cases[] = {{{"--delete", "--yes"}, ""},
               {{"--delete"}, "y\n"},
               {{"--json", "--delete", "--yes"}, ""},
               {{"--json", "--delete"}, "y\n"}};
  for (const Case& c : cases) {
    for (int run = 0; run < 10; ++run) {
      TempDir dir;
      write_fresh_trio(dir);
      std::vector<std::string> args = {dir.path()};
      args.insert(args.end(), c.args.begin(), c.args.end());
      ProgramOptions answer;
      answer.input = c.input;
      ProgramRun result = run_twinsift(args, answer);
      std::string mode = c.args[0] + (*c.input ? " answered" : " --yes");
      EXPECT_EQ(result.err.find("not deleted"), std::string::npos) << mode << "\n" << result.err;
      EXPECT_EQ(result.status, 0) << mode;
      EXPECT_TRUE(exists(dir / "a")) << mode;
      EXPECT_FALSE(exists(dir / "b")) << mode << ", run " << run;
      EXPECT_FALSE(exists(dir / "c")) << mode << ", run " << run;
    }
  }
}

// Rewrites made between the prompt and the answer, moments after the walk began: the bytes
// decide, whatever the times say.
TEST(Delete, FreshRewritesAreJudgedByTheirBytes) {
  struct Case {
    const char* name;
    const char* file;  // rewritten with `bytes`, its modification time put back
    const char* bytes;
    std::vector<std::string> refused;  // the rest of b and c is deleted
    const char* reason;
  } cases[] = {
      {"a copy with other bytes of its size",
       "b",
       "HELLO\n",
       {"b"},
       "its content changed since the scan"},
      {"a copy with the same bytes", "b", "hello\n", {}, ""},
      {"the survivor with other bytes",
       "a",
       "HELLO\n",
       {"b", "c"},
       "the kept file %s has other content now"},
  };
  for (const Case& c : cases) {
    for (int run = 0; run < 10; ++run) {
      TempDir dir;
      write_fresh_trio(dir);
      struct stat scanned;
      stat((dir / c.file).c_str(), &scanned);
      ProgramOptions answer;
      answer.input = "y\n";
      answer.wait_for = "[y/N] ";
      answer.before_input = [&] {
        dir.write(c.file, c.bytes);
        set_mtime(dir / c.file, scanned.st_mtim.tv_sec);
      };
      ProgramRun result = run_twinsift({dir.path(), "--delete"}, answer);
      std::string want_err;
      std::string reason = c.reason;
      if (reason.find("%s") != std::string::npos) reason.replace(reason.find("%s"), 2, dir / "a");
      for (const std::string& name : c.refused)
        want_err += dir / name + ": not deleted: " + reason + "\n";
      EXPECT_EQ(result.err, want_err) << c.name << ", run " << run;
      EXPECT_EQ(result.status, 0);
      for (const char* name : {"b", "c"}) {
        bool refused = std::find(c.refused.begin(), c.refused.end(), name) != c.refused.end();
        EXPECT_EQ(exists(dir / name), refused) << c.name << ": " << name << ", run " << run;
      }
    }
  }
}

// A removal is recorded before the next one: when its line cannot be written, nothing more
// goes, and one line on standard error names the file whose line was lost.
TEST(Delete, AnUnwrittenRecordStopsTheDeletion) {
  TempDir dir;
  write_three_groups(dir);
  std::string first_group = report_until_prompt(dir);
  const char* to_file = "exec \"$0\" \"$@\" > \"$OUT\"";
  ProgramOptions full;
  full.env = {{"OUT", "/dev/full"}, {"DISPLAY", std::nullopt}};
  ProgramRun unwritten =
      run_program({"sh", "-c", to_file, TWINSIFT_BIN, dir.path(), "--delete", "--yes"}, full);
  EXPECT_EQ(unwritten.err, "twinsift: cannot write the report: No space left on device\n");
  EXPECT_EQ(unwritten.status, 1);
  for (const char* copy : {"g1_copy", "g2_copy", "g3_copy_a", "g3_copy_b"})
    EXPECT_TRUE(exists(dir / copy)) << copy;

  // Room for the first group's report, not for the line of its removal.
  ProgramOptions limited;
  limited.env = {{"OUT", dir / "report"}, {"DISPLAY", std::nullopt}};
  limited.file_size_limit = static_cast<long>(first_group.size());
  ProgramRun stopped =
      run_program({"sh", "-c", to_file, TWINSIFT_BIN, dir.path(), "--delete", "--yes"}, limited);
  size_t drop = first_group.find("   DROP ") + 8;
  std::string removed = first_group.substr(drop, first_group.find('\n', drop) - drop);
  EXPECT_EQ(stopped.err, "twinsift: cannot write \"deleted " + removed +
                             "\": File too large; nothing more is deleted\n");
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(read_file(dir / "report"), first_group);
  for (const char* copy : {"g1_copy", "g2_copy", "g3_copy_a", "g3_copy_b"})
    EXPECT_EQ(exists(dir / copy), dir / copy != removed) << copy;
}

// A copy with several names in the tree loses them all, each with its line, or its space is not
// freed; a name behind a link stays, as every copy reached through one does.
TEST(Delete, EveryNameOfACopyGoes) {
  TempDir dir;
  set_mtime(dir.write("keep", "linked twice"), 300);
  set_mtime(dir.write("copy", "linked twice"), 100);
  std::filesystem::create_directories(dir / "sub");
  ASSERT_EQ(link((dir / "copy").c_str(), (dir / "sub/second_name").c_str()), 0);
  ASSERT_EQ(link((dir / "copy").c_str(), (dir / "z_third_name").c_str()), 0);
  ASSERT_EQ(symlink("sub", (dir / "a_link").c_str()), 0);
  ProgramRun run = run_twinsift({dir.path(), "--delete", "--yes"});
  std::string removals = "deleted " + dir / "copy\ndeleted " + dir / "sub/second_name\ndeleted " +
                         dir / "z_third_name\n";
  EXPECT_NE(run.out.find("   DROP " + dir / "copy\n" + removals), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  for (const char* name : {"copy", "sub/second_name", "z_third_name"})
    EXPECT_FALSE(exists(dir / name)) << name;
  EXPECT_EQ(read_file(dir / "keep"), "linked twice");
}

// A mounted view of a directory of the tree shows its files a second time, on another device:
// removing the real one takes the view's away, so it must be put back, whichever of the two
// survives.
TEST(Delete, AMirrorInsideTheTreeKeepsTheOnlyCopy) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
  struct Case {
    const char* real;
    const char* mirror;
  } cases[] = {{"real", "a_mirror"}, {"a_real", "z_mirror"}};
  for (const Case& c : cases) {
    TempDir top;
    std::string real = top / "d/" + c.real, mirror = top / "d/" + c.mirror;
    std::filesystem::create_directories(real);
    std::filesystem::create_directories(mirror);
    top.write(std::string("d/") + c.real + "/f", "the only copy");
    PrivateMounts mounts("bindfs \"$REAL\" \"$MIRROR\"", "umount \"$MIRROR\"",
                         {{"REAL", real}, {"MIRROR", mirror}});
    if (!mounts.ready()) GTEST_SKIP() << mounts.refusal();
    ProgramRun run = run_program(mounts.inside(twinsift_argv({top / "d", "--delete", "--yes"})));
    std::string kept = std::string(c.real) < c.mirror ? real : mirror;
    std::string dropped = kept == real ? mirror : real;
    EXPECT_EQ(run.err, dropped + "/f: not deleted: it was the kept file " + kept +
                           "/f under another name; its content was put back\n");
    EXPECT_EQ(run.out.find("deleted"), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file(real + "/f"), "the only copy") << c.mirror;
  }
}

// On FAT the status-change time is the modification time, which anyone may set, so the bytes
// are compared before every removal: a rewrite of the same size with its time put back is seen.
TEST(Delete, OnFatTheBytesDecide) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
  TempDir top;
  std::string image = top / "fat.img", mount_point = top / "mnt";
  std::filesystem::create_directory(mount_point);
  PrivateMounts mounts(
      "truncate -s 8M \"$IMAGE\" && mkfs.fat \"$IMAGE\" >/dev/null &&"
      " { mount -o loop -t vfat \"$IMAGE\" \"$MNT\" 2>/dev/null || fusefat -o rw+ \"$IMAGE\" "
      "\"$MNT\" >/dev/null; }",
      "umount \"$MNT\"", {{"IMAGE", image}, {"MNT", mount_point}});
  if (!mounts.ready()) GTEST_SKIP() << mounts.refusal();
  struct Case {
    const char* name;
    const char* rewritten;  // during the prompt, with other bytes of its size and its time put
                            // back; none: nothing
    const char* refused;
    const char* reason;
  } cases[] = {
      {"nothing changed", nullptr, nullptr, ""},
      {"the survivor rewritten", "a", "b", "the kept file %s has other content now"},
      {"the copy rewritten", "b", "b", "its content changed since the scan"},
  };
  for (const Case& c : cases) {
    std::string dir = mount_point + "/" + std::to_string(&c - cases);
    ASSERT_TRUE(std::filesystem::create_directory(mounts.seen(dir))) << c.name;
    // FAT keeps times in steps of two seconds.
    for (auto [name, mtime] : {std::pair{"a", 1500000002}, {"b", 1500000000}})
      set_mtime(write_file(mounts.seen(dir + "/" + name), "photo bytes"), mtime);
    ProgramOptions answer;
    answer.input = "y\n";
    answer.wait_for = "[y/N] ";
    answer.before_input = [&] {
      if (!c.rewritten) return;
      std::string path = mounts.seen(dir + "/" + c.rewritten);
      struct stat scanned;
      stat(path.c_str(), &scanned);
      write_file(path, "PHOTO BYTES");
      set_mtime(path, scanned.st_mtim.tv_sec);
    };
    ProgramRun run = run_program(mounts.inside(twinsift_argv({dir, "--delete"})), answer);
    std::string reason = c.reason;
    if (reason.find("%s") != std::string::npos) reason.replace(reason.find("%s"), 2, dir + "/a");
    EXPECT_EQ(run.err, c.refused ? dir + "/" + c.refused + ": not deleted: " + reason + "\n" : "")
        << c.name;
    EXPECT_EQ(exists(mounts.seen(dir + "/b")), c.refused != nullptr) << c.name;
    EXPECT_EQ(run.status, 0) << c.name;
  }
}

}  // namespace
