// The program under limits: few descriptors, little memory, paths longer than the system resolves
// in one call, directories it may not list, and a standard output that takes nothing. Whatever
// the limit, the report is the one of a run without it, or what is missing is named on standard
// error; nothing is deleted after the report could not be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/kit/run_program.h"
#include "tests/kit/sha256_hex.h"
#include "tests/kit/temp_dir.h"

namespace {

constexpr const char* kZeroReport =
    "\n0 duplicate groups, 0 duplicate files, 0 bytes wasted (0.00 MiB)\n";

bool exists(const std::string& path) {
  return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// The sanitizers' runtimes need descriptors and far more address space of their own than such
// limits leave: those runs are made in the build without them (scripts/test.sh runs these tests
// there too).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
constexpr const char* kNoRoomForSanitizers = "the sanitizers' runtimes do not fit under the limit";

ProgramOptions limited(int resource, long value) {
  ProgramOptions options;
  options.limits = {{resource, value}};
  return options;
}

// Every thread's stack takes address space, so runs under an address-space limit use a fixed
// number of threads, whatever the machine's cores.
ProgramOptions limited_address_space(long bytes) {
  ProgramOptions options = limited(RLIMIT_AS, bytes);
  options.env["TWINSIFT_THREADS"] = "4";
  return options;
}

// An unprivileged run: as nobody when the tests run as root, whom permissions do not stop.
ProgramOptions unprivileged() {
  ProgramOptions options;
  options.as_nobody = geteuid() == 0;
  return options;
}

// Many directories of copies, each with a subdirectory: enough listings to keep every listing
// helper busy, and copies of larger files, which are compared two at a time.
void write_many_directories(const TempDir& dir) {
  for (int d = 0; d < 60; ++d) {
    const std::string name = "d" + std::to_string(d);
    for (char c = 'a'; c <= 'p'; ++c) {
      dir.write(name + "/small_" + c, std::string(8, c));
      dir.write(name + "/sub/small_" + c, std::string(9, c));
    }
    for (char c = 'a'; c <= 'b'; ++c) dir.write(name + "/large_" + c, std::string(70000, c));
  }
}

// Too few descriptors for every thread: opens wait for others to give theirs back and fewer
// threads run, so the report is the one of a single thread. At 4 only the walked directory is
// open beside the standard three, and it cannot be listed: that is said.
TEST(Limits, FewDescriptorsGiveTheReportOfOneThread) {
  if (kSanitized) GTEST_SKIP() << kNoRoomForSanitizers;
  TempDir dir;
  write_many_directories(dir);
  ProgramOptions one_thread;
  one_thread.env["TWINSIFT_THREADS"] = "1";
  ProgramRun reference = run_twinsift({dir.path(), "--plan"}, one_thread);
  ASSERT_EQ(reference.status, 0) << reference.err;
  for (long descriptors : {5, 6, 8, 10, 12, 16}) {
    ProgramRun run = run_twinsift({dir.path(), "--plan"}, limited(RLIMIT_NOFILE, descriptors));
    EXPECT_EQ(run.out, reference.out) << descriptors << " descriptors";
    EXPECT_EQ(run.err, "") << descriptors << " descriptors";
    EXPECT_EQ(run.status, 0) << descriptors << " descriptors";
  }
  ProgramRun starved = run_twinsift({dir.path(), "--plan"}, limited(RLIMIT_NOFILE, 4));
  EXPECT_EQ(starved.out, kZeroReport);
  EXPECT_EQ(starved.err, dir.path() + ": not scanned: Too many open files\n");
  EXPECT_EQ(starved.status, 0);
}

// Below the walked directory nothing is skipped in silence: a directory that cannot be listed,
// an entry whose status cannot be read and a link into a closed directory are each one line, and
// the report is the one of the tree without them. A link to nothing misses nothing and is not
// reported; the walked directory itself keeps its rule of the empty report without a word.
TEST(Limits, WhatCannotBeScannedIsNamed) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  set_mtime(dir.write("keep", "the same bytes"), 300);
  set_mtime(dir.write("copy", "the same bytes"), 100);
  dir.write("locked/copy", "the same bytes");
  dir.write("sealed/copy", "the same bytes");
  ASSERT_EQ(symlink("locked/copy", (dir / "link_into_locked").c_str()), 0);
  ASSERT_EQ(symlink("missing", (dir / "link_to_nothing").c_str()), 0);
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0), 0);
  ASSERT_EQ(chmod((dir / "sealed").c_str(), 0644), 0);  // listed, but nothing in it reached

  ProgramRun run = run_twinsift({dir.path(), "--plan"}, unprivileged());
  EXPECT_EQ(run.err, dir / "link_into_locked: not scanned: Permission denied\n" +
                         dir / "locked: not scanned: Permission denied\n" +
                         dir / "sealed/copy: not scanned: Permission denied\n");
  EXPECT_EQ(run.status, 0);

  ProgramRun root = run_twinsift({dir / "locked", "--plan"}, unprivileged());
  EXPECT_EQ(root.out, kZeroReport);
  EXPECT_EQ(root.err, "");

  for (const char* gone : {"locked", "sealed", "link_into_locked"}) {
    chmod((dir / gone).c_str(), 0700);
    std::filesystem::remove_all(dir / gone);
  }
  ProgramRun without = run_twinsift({dir.path(), "--plan"}, unprivileged());
  EXPECT_EQ(without.err, "");
  EXPECT_EQ(run.out, without.out);
}

// A file of a tree built through directory handles, at a depth of the chain.
struct DeepFile {
  int depth;
  std::string name;
  std::string content;
  long long mtime;
};

// Makes a chain of `levels` directories below `dir`, each named kLevel, through handles (no path
// that long can be opened whole), and writes each file at its depth. Returns the chain's path at
// every depth, [0] being `dir`.
constexpr const char* kLevel = "nested_dir";
std::vector<std::string> make_deep_tree(const std::string& dir, int levels,
                                        const std::vector<DeepFile>& files) {
  std::vector<std::string> paths = {dir};
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int depth = 0; fd >= 0; ++depth) {
    for (const DeepFile& file : files) {
      if (file.depth != depth) continue;
      int out = openat(fd, file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      EXPECT_EQ(write(out, file.content.data(), file.content.size()),
                static_cast<ssize_t>(file.content.size()));
      timespec times[2] = {{file.mtime, 0}, {file.mtime, 0}};
      futimens(out, times);
      close(out);
    }
    if (depth == levels) break;
    EXPECT_EQ(mkdirat(fd, kLevel, 0755), 0);
    int next = openat(fd, kLevel, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = next;
    paths.push_back(paths.back() + "/" + kLevel);
  }
  EXPECT_GE(fd, 0);
  close(fd);
  return paths;
}

// The plan's lines of a group of two, the newest kept.
std::string plan_group(const std::string& content, const std::string& keep,
                       const std::string& drop) {
  return "== 2 files x " + std::to_string(content.size()) + " bytes  sha256 " +
         sha256_hex(content) + "\n   KEEP (newest): " + keep + "\n   DROP " + drop + "\n";
}

// A tree deeper than the longest path the system resolves is scanned and reported like any
// other, its paths printed whole; the deep copies are deleted too.
TEST(Limits, PathsLongerThanTheSystemOpensAreScannedWhole) {
  TempDir dir;
  const int levels = 400;  // 11 bytes a level: the deepest paths are over 4,400 bytes long
  const std::string shallow = "a pair near the top", deep = "a pair deep down!",
                    across = "one of each";
  const std::vector<DeepFile> files = {
      {1, "a_copy", shallow, 200},   {2, "b_copy", shallow, 100}, {380, "a_copy", deep, 200},
      {levels, "b_copy", deep, 100}, {3, "c_copy", across, 100},  {levels, "d_copy", across, 200},
  };
  std::vector<std::string> at = make_deep_tree(dir.path(), levels, files);
  ASSERT_GT(at[380].size(), static_cast<size_t>(PATH_MAX));

  // Groups in digest order, as the report lists them.
  std::vector<std::pair<std::string, std::string>> groups = {
      {sha256_hex(shallow), plan_group(shallow, at[1] + "/a_copy", at[2] + "/b_copy")},
      {sha256_hex(deep), plan_group(deep, at[380] + "/a_copy", at[levels] + "/b_copy")},
      {sha256_hex(across), plan_group(across, at[levels] + "/d_copy", at[3] + "/c_copy")},
  };
  std::sort(groups.begin(), groups.end());
  std::string expected;
  for (const auto& group : groups) expected += group.second;
  const size_t wasted = shallow.size() + deep.size() + across.size();
  expected += "\n3 duplicate groups, 6 duplicate files, " + std::to_string(wasted) +
              " bytes wasted (0.00 MiB)\n";

  ProgramRun plan = run_twinsift({dir.path(), "--plan"});
  EXPECT_EQ(plan.out, expected);
  EXPECT_EQ(plan.err, "");
  ProgramRun json = run_twinsift({dir.path(), "--json"});
  EXPECT_NE(json.out.find("\"drop\":[\"" + at[levels] + "/b_copy\"]"), std::string::npos);

  ProgramRun removal = run_twinsift({dir.path(), "--delete", "--yes"});
  EXPECT_EQ(removal.err, "");
  for (const std::string& gone : {at[2] + "/b_copy", at[levels] + "/b_copy", at[3] + "/c_copy"})
    EXPECT_NE(removal.out.find("deleted " + gone + "\n"), std::string::npos) << gone.size();
  EXPECT_EQ(removal.status, 0);
}

// The smallest address space, to 1 MiB, in which the program starts and answers --version.
long smallest_address_space() {
  long fits = 1024L << 20, fails = 1L << 20;
  while (fits - fails > (1L << 20)) {
    const long middle = (fits + fails) / 2;
    if (run_twinsift({"--version"}, limited_address_space(middle)).status == 0)
      fits = middle;
    else
      fails = middle;
  }
  return fits;
}

// Short of memory at any point, the run ends with one line and status 2 instead of aborting;
// given enough, it gives the whole report.
TEST(Limits, OutOfMemoryIsOneLineAndStatusTwo) {
  if (kSanitized) GTEST_SKIP() << kNoRoomForSanitizers;
  TempDir dir;
  for (int i = 0; i < 20000; ++i)
    dir.write("d" + std::to_string(i % 20) + "/f" + std::to_string(i), std::to_string(i % 700));
  ProgramRun reference = run_twinsift({dir.path(), "--plan"});
  ASSERT_EQ(reference.status, 0);
  const long start = smallest_address_space();
  bool ran_out = false, finished = false;
  for (long more : {1, 4, 16, 64, 256}) {
    ProgramRun run =
        run_twinsift({dir.path(), "--plan"}, limited_address_space(start + (more << 20)));
    if (run.status == 2) {
      ran_out = true;
      EXPECT_EQ(run.err, "twinsift: out of memory\n") << more << " MiB more";
      EXPECT_EQ(run.out, "") << more << " MiB more";
    } else {
      finished = true;
      EXPECT_EQ(run.status, 0) << more << " MiB more: " << run.err;
      EXPECT_EQ(run.out, reference.out) << more << " MiB more";
    }
  }
  EXPECT_TRUE(ran_out);
  EXPECT_TRUE(finished);
}

// Short of memory while deleting, the run stops with its record whole: every copy it says it
// deleted is gone, every other file is still there.
TEST(Limits, OutOfMemoryKeepsTheRecordOfRemovals) {
  if (kSanitized) GTEST_SKIP() << kNoRoomForSanitizers;
  const long start = smallest_address_space();
  bool finished = false;
  for (long more : {2, 8, 32, 128, 256}) {
    TempDir dir;
    std::vector<std::string> keeps, copies;
    for (int i = 0; i < 1000; ++i) {
      const std::string content = "pair " + std::to_string(i);
      keeps.push_back(dir.write("keep/" + std::to_string(i), content));
      copies.push_back(dir.write("copy/" + std::to_string(i), content));
      set_mtime(keeps.back(), 300);
      set_mtime(copies.back(), 100);
    }
    ProgramRun run = run_twinsift({dir.path(), "--delete", "--yes"},
                                  limited_address_space(start + (more << 20)));
    if (run.status == 2)
      EXPECT_TRUE(run.err.ends_with("twinsift: out of memory\n")) << run.err;
    else
      EXPECT_EQ(run.status, 0) << run.err;
    finished = finished || run.status == 0;
    for (const std::string& keep : keeps) EXPECT_TRUE(exists(keep)) << keep;
    for (const std::string& copy : copies)
      EXPECT_EQ(exists(copy), run.out.find("deleted " + copy + "\n") == std::string::npos) << copy;
  }
  EXPECT_TRUE(finished);
}

// A standard output that takes nothing (a full device, or closed) ends the run with one line and
// status 1, and a deletion whose report could not be written removes nothing.
TEST(Limits, AReportThatCannotBeWrittenIsAnErrorAndDeletesNothing) {
  TempDir dir;
  set_mtime(dir.write("keep", "the same bytes"), 300);
  set_mtime(dir.write("copy", "the same bytes"), 100);
  struct Case {
    std::vector<std::string> args;
    bool closed;  // else /dev/full
    std::string reason;
  } cases[] = {
      {{}, false, "No space left on device"},
      {{"--plan"}, false, "No space left on device"},
      {{"--json"}, false, "No space left on device"},
      {{"--plan"}, true, "Bad file descriptor"},
      {{"--json"}, true, "Bad file descriptor"},
      {{"--delete"}, false, "No space left on device"},
      {{"--delete", "--yes"}, false, "No space left on device"},
      {{"--delete", "--yes"}, true, "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {dir.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramOptions options;
    options.input = "y\n";
    if (c.closed)
      options.stdout_closed = true;
    else
      options.stdout_file = "/dev/full";
    ProgramRun run = run_twinsift(args, options);
    const std::string label =
        (c.args.empty() ? "" : c.args.back()) + (c.closed ? " closed" : " full");
    EXPECT_EQ(run.err, "twinsift: cannot write the report: " + c.reason + "\n") << label;
    EXPECT_EQ(run.status, 1) << label;
    EXPECT_TRUE(exists(dir / "copy")) << label;
  }
}

}  // namespace
