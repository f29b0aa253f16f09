// The parallel engine against the single-threaded one (TWINSIFT_THREADS=1) on generated trees:
// the report, the JSON and the error lines must match byte for byte, and every group must carry
// the SHA-256 of its members' content.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/base/scan_counters.h"
#include "app/base/sha256.h"
#include "app/base/threads.h"
#include "app/engine/file_table.h"
#include "app/engine/scan.h"
#include "app/reads/read_schedule.h"
#include "tests/kit/run_program.h"
#include "tests/kit/sha256_hex.h"
#include "tests/kit/temp_dir.h"

namespace {

// Sizes on both sides of the largest files hashed a size run at a time and of the 64 KiB read
// chunks (the same point), and of 32 KiB.
constexpr size_t kSizes[] = {3, 100, 4096, 8193, 32768, 32769, 40000, 65536, 65537, 300001};

struct Tree {
  TempDir dir;
  std::vector<std::string> unreadable;
};

// A reproducible tree: originals of a few sizes, copies in other directories, twins that differ in
// the first, the last or a middle byte or everywhere, empty files, links, a link cycle and, for
// a run without root's rights, unreadable copies.
void build_tree(Tree& tree, uint32_t stream, bool with_unreadable) {
  std::mt19937 random(stream);
  auto bytes = [&](size_t size) {
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(random());
    return data;
  };
  int file = 0;
  auto put = [&](const std::string& content) {
    std::string path = "d" + std::to_string(file % 7) + "/s" + std::to_string(file % 3) + "/f" +
                       std::to_string(file);
    ++file;
    return tree.dir.write(path, content);
  };
  for (int original = 0; original < 60; ++original) {
    std::string content = bytes(kSizes[original % std::size(kSizes)]);
    std::string first_path = put(content);
    int copies = original % 4;  // 0 to 3 copies
    for (int c = 0; c < copies; ++c) put(content);
    if (with_unreadable && original % 9 == 1) {
      std::string path = put(content);
      chmod(path.c_str(), 0);
      tree.unreadable.push_back(path);
    }
    if (original % 3 == 0) {
      size_t where[] = {0, content.size() - 1, content.size() / 2};
      for (size_t at : where) {
        std::string twin = content;
        twin[at] = static_cast<char>(twin[at] ^ 0x5a);
        put(twin);
      }
      put(bytes(content.size()));  // differs everywhere
    }
    if (original == 7) {
      std::filesystem::create_hard_link(first_path, tree.dir / "hard-link");
      std::filesystem::create_symlink(first_path, tree.dir / "file-link");
    }
  }
  for (int e = 0; e < 3; ++e) put("");
  std::filesystem::create_directory_symlink(tree.dir / "d1", tree.dir / "dir-link");
  std::filesystem::create_directory_symlink("..", tree.dir / "d2/loop");
}

// Runs twinsift without root's rights when the test has them, so unreadable files are; with
// `processes`, as a user who may run no more than that many threads and processes in all; with
// `env` set beside TWINSIFT_THREADS.
ProgramRun run_unprivileged(const std::vector<std::string>& args, const std::string& threads,
                            const std::string& processes = "",
                            const std::map<std::string, std::string>& env = {}) {
  std::vector<std::string> argv;
  if (geteuid() == 0) argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  if (!processes.empty()) argv.insert(argv.end(), {"prlimit", "--nproc=" + processes});
  argv.push_back(TWINSIFT_BIN);
  argv.insert(argv.end(), args.begin(), args.end());
  ProgramOptions options;
  options.env["TWINSIFT_THREADS"] = threads;
  options.env["DISPLAY"] = std::nullopt;
  for (const auto& [name, value] : env) options.env[name] = value;
  // The leak check at exit needs a thread of its own, which such a limit may refuse.
  if (!processes.empty()) options.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
  return run_program(argv, options);
}

std::map<std::string, int> reported_groups(const std::string& report) {
  std::map<std::string, int> groups;
  size_t at = 0;
  while ((at = report.find("== ", at)) != std::string::npos) {
    int members = std::atoi(report.c_str() + at + 3);
    size_t hash = report.find("sha256 ", at) + 7;
    groups[report.substr(hash, 64)] = members;
    at = hash;
  }
  return groups;
}

TEST(ParallelEngine, ReportJsonAndErrorsMatchTheSingleThreadedEngine) {
  for (uint32_t stream : {1u, 2u, 3u}) {
    Tree tree;
    build_tree(tree, stream, true);
    chmod(tree.dir.path().c_str(), 0755);
    const std::vector<std::vector<std::string>> option_sets = {{},
                                                               {"--json"},
                                                               {"--min-size", "0"},
                                                               {"--plan", "--keep", "oldest"},
                                                               {"--min-size", "8193", "--json"}};
    for (const auto& options : option_sets) {
      std::vector<std::string> args = {tree.dir.path()};
      args.insert(args.end(), options.begin(), options.end());
      ProgramRun single = run_unprivileged(args, "1");
      ASSERT_EQ(single.status, 0) << single.err;
      // The last run reads through the process's one descriptor table, as where the system
      // refuses the reading threads private copies.
      const struct Variant {
        const char* threads;
        std::map<std::string, std::string> env;
      } variants[] = {{"2", {}}, {"16", {}}, {"16", {{"TWINSIFT_SHARED_FD_TABLE", "1"}}}};
      for (const Variant& v : variants) {
        ProgramRun parallel = run_unprivileged(args, v.threads, "", v.env);
        const std::string label = "stream " + std::to_string(stream) + ", " + v.threads +
                                  " threads" + (v.env.empty() ? "" : ", shared descriptor table");
        EXPECT_EQ(parallel.out, single.out) << label;
        EXPECT_EQ(parallel.err, single.err) << label;
        EXPECT_EQ(parallel.status, single.status);
      }
    }
  }
}

// The groups a correct scan reports, from the files themselves: contents with two or more
// distinct readable non-empty files, links and second names of one file left out.
std::map<std::string, int> groups_by_content(const Tree& tree) {
  std::map<std::string, int> count;
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.dir.path())) {
    struct stat st;
    if (entry.is_symlink() || !entry.is_regular_file() || lstat(entry.path().c_str(), &st) != 0)
      continue;
    if (st.st_size == 0 || !seen.insert({st.st_dev, st.st_ino}).second) continue;
    bool unreadable = std::find(tree.unreadable.begin(), tree.unreadable.end(),
                                entry.path().string()) != tree.unreadable.end();
    if (!unreadable) ++count[sha256_hex(read_file(entry.path()))];
  }
  std::erase_if(count, [](const auto& item) { return item.second < 2; });
  return count;
}

// Scans the tree on one thread and checks its groups against the files, then checks that scans
// on each of `threads` threads print the same bytes. Returns the single-threaded run.
ProgramRun expect_same_scan_on_any_threads(const Tree& tree,
                                           std::initializer_list<const char*> threads = {"2",
                                                                                         "16"}) {
  ProgramRun single = run_unprivileged({tree.dir.path()}, "1");
  EXPECT_EQ(single.status, 0) << single.err;
  EXPECT_EQ(reported_groups(single.out), groups_by_content(tree));
  for (const char* count : threads) {
    ProgramRun parallel = run_unprivileged({tree.dir.path()}, count);
    EXPECT_EQ(parallel.out, single.out) << count << " threads";
    EXPECT_EQ(parallel.err, single.err) << count << " threads";
  }
  return single;
}

// Copies proven equal by a compare take the digest of the file they equal; the digest must
// still be the SHA-256 of their own bytes, and no twin may join a group.
TEST(ParallelEngine, EveryGroupCarriesTheDigestOfItsContent) {
  Tree tree;
  build_tree(tree, 4, true);
  chmod(tree.dir.path().c_str(), 0755);
  ProgramRun run = run_unprivileged({tree.dir.path()}, "8");
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string& path : tree.unreadable)
    EXPECT_NE(run.err.find(path + ": not hashed: Permission denied"), std::string::npos) << run.err;
  EXPECT_EQ(reported_groups(run.out), groups_by_content(tree));
}

// Copies of one size and the same ends that part at different points: a twin that sorts first
// (so the others are compared with it and must form a class of their own), classes parting in
// the first checkpoint interval, twice in the same interval with different bytes, and a class
// that parts again later, a class parting in the short last piece of a compare, plus a first
// member nobody can read. The size is past the one from which compares read whole chunks and
// no multiple of them.
TEST(ParallelEngine, ClassesThatPartAtDifferentPointsEachGetTheirOwnDigest) {
  Tree tree;
  std::mt19937 random(5);
  std::string base((1 << 20) + 40000, '\0');
  for (char& c : base) c = static_cast<char>(random());
  auto variant = [&](std::initializer_list<std::pair<size_t, char>> changes) {
    std::string content = base;
    for (auto [at, value] : changes) content[at] = value;
    return content;
  };
  const std::string a = base;
  const std::string b = variant({{600000, 'b'}});
  const std::string b2 = variant({{600000, 'b'}, {900000, 'x'}});
  const std::string c = variant({{600000, 'c'}});
  const std::string d = variant({{100, 'd'}});
  const std::string f = variant({{base.size() - 1000, 'f'}});
  const std::pair<const char*, const std::string*> files[] = {
      {"a0-twin", &b}, {"a1", &a},        {"a2", &a},    {"a3", &a}, {"b1", &b},
      {"b2", &b2},     {"b3", &b2},       {"c1", &c},    {"c2", &c}, {"d1", &d},
      {"d2", &d},      {"e0-closed", &c}, {"e1", &base}, {"f1", &f}, {"f2", &f}};
  for (auto [name, content] : files) tree.dir.write(std::string("s/") + name, *content);
  const std::string closed = tree.dir / "s/e0-closed";
  chmod(closed.c_str(), 0);
  tree.unreadable.push_back(closed);
  chmod(tree.dir.path().c_str(), 0755);
  expect_same_scan_on_any_threads(tree);
}

// Distinct files of one size with the same ends that all part in the first checkpoint
// interval, some with copies: each file is compared with a few classes at most, so the bytes
// read grow with the number of files, not with its square, and copies that stopped comparing
// still get the digest of their own bytes.
TEST(ParallelEngine, ManyDistinctFilesWithTheSameEndsCostAFewComparesEach) {
  auto build = [](Tree& tree, int contents) {
    std::mt19937 random(static_cast<uint32_t>(contents));
    std::string content(70000, 'e');
    for (int c = 0; c < contents; ++c) {
      for (size_t at = 1000; at < 1100; ++at) content[at] = static_cast<char>(random());
      for (int copy = 0; copy <= c % 3; ++copy)
        tree.dir.write("s/f" + std::to_string(c) + "-" + std::to_string(copy), content);
    }
    chmod(tree.dir.path().c_str(), 0755);
  };
  auto bytes_read = [&](int contents) {
    Tree tree;
    build(tree, contents);
    std::vector<std::string> errors;
    g_scan_counters.bytes_hashed = 0;
    scan(g_files, tree.dir.path(), 1, errors);
    EXPECT_TRUE(errors.empty());
    return g_scan_counters.bytes_hashed.load();
  };
  const uint64_t few = bytes_read(30), many = bytes_read(120);
  EXPECT_LT(many, 6 * few) << few << " bytes read for 30 contents, " << many << " for 120";

  Tree tree;
  build(tree, 24);
  expect_same_scan_on_any_threads(tree);
}

// Small files of one size are hashed a run at a time, each content once. Keys sample only part
// of a file, so twins that differ outside the sample (more than a file is compared with) must
// still get their own digests; tiny files are keyed whole; a run may hold more distinct bytes
// than are kept in memory; the first of a content may be unreadable; and the largest size taken
// by runs sits next to the smallest that is not.
TEST(ParallelEngine, FilesInSmallRunsShareDigestsOnlyWithEqualFiles) {
  Tree tree;
  std::mt19937 random(6);
  auto bytes = [&](size_t size) {
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(random());
    return data;
  };
  int file = 0;
  auto put = [&](const std::string& name, const std::string& content) {
    return tree.dir.write("r/" + name + std::to_string(file++), content);
  };
  std::vector<std::string> tiny;
  for (int i = 0; i < 5; ++i) tiny.push_back(bytes(3));
  for (int i = 0; i < 30; ++i) put("tiny", tiny[random() % tiny.size()]);
  const std::string base = bytes(4096);
  for (int twin = 0; twin < 6; ++twin) {
    std::string content = base;
    content[1000] = static_cast<char>('a' + twin);  // outside the first, middle and last 64 bytes
    put(twin == 0 ? "a-twin" : "twin", content);
  }
  for (int copy = 0; copy < 3; ++copy) put("copy", base);
  // More distinct bytes in one run than are kept in memory: copies of the first content are
  // compared in memory, copies of the last by reading its file again.
  std::vector<std::string> many;
  for (int i = 0; i < 9; ++i) many.push_back(bytes(40000));
  for (const std::string& content : many) put("b-many", content);
  put("many-copy", many.front());
  put("many-copy", many.back());
  std::string late_twin = many.back();
  late_twin[1000] = static_cast<char>(late_twin[1000] ^ 1);
  put("many-twin", late_twin);
  for (size_t size : {size_t{65536}, size_t{65537}}) {
    std::string content = bytes(size);
    std::string closed = put("a-closed", content);
    chmod(closed.c_str(), 0);
    tree.unreadable.push_back(closed);
    put("edge", content);
    put("edge", content);
  }
  chmod(tree.dir.path().c_str(), 0755);
  ProgramRun single = expect_same_scan_on_any_threads(tree);
  for (const std::string& path : tree.unreadable)
    EXPECT_NE(single.err.find(path + ": not hashed: Permission denied"), std::string::npos)
        << single.err;
}

// On a spinning disk files are first read from the page cache alone, where a read may stop
// short wherever the cached pages end. Such a file must still be read whole, not taken as
// changed (on other disks this runs the plain reads).
TEST(ParallelEngine, FilesPartlyInThePageCacheAreReadWhole) {
  TempDir dir;
  std::mt19937 random(7);
  std::map<std::string, int> expected;
  for (size_t size : {size_t{40000}, size_t{65536}, size_t{200000}}) {
    std::string content(size, '\0');
    for (char& c : content) c = static_cast<char>(random());
    expected[sha256_hex(content)] = 2;
    for (const char* name : {"a", "b"}) {
      std::string path = dir.write(std::to_string(size) + name, content);
      int fd = open(path.c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      fsync(fd);  // only clean pages can be dropped
      posix_fadvise(fd, static_cast<off_t>(size / 2), 0, POSIX_FADV_DONTNEED);
      close(fd);
    }
  }
  chmod(dir.path().c_str(), 0755);
  ProgramRun run = run_unprivileged({dir.path()}, "4");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(reported_groups(run.out), expected);
}

// The walk lists directories ahead of itself on other threads, a bounded number at a time, and
// lists a directory of very many entries itself: more directories than fit that bound, and one
// directory too big for a helper, must give the tree the single-threaded walk finds.
TEST(ParallelEngine, TheWalkFindsTheSameTreeWithHelpersListingAhead) {
  Tree tree;
  for (int d = 0; d < 150; ++d)
    for (int f = 0; f < 3; ++f)
      tree.dir.write("w/d" + std::to_string(d) + "/f" + std::to_string(f),
                     "content " + std::to_string((d * 3 + f) % 40));
  for (int f = 0; f < 1100; ++f)
    tree.dir.write("big/f" + std::to_string(f), "entry " + std::to_string(f % 300));
  std::filesystem::create_directory_symlink(tree.dir / "w/d7", tree.dir / "big/link-to-d7");
  chmod(tree.dir.path().c_str(), 0755);
  expect_same_scan_on_any_threads(tree, {"2", "4", "16"});
}

// A pids limit or ulimit -u refuses threads: the scan goes on with those it could start, down to
// none beside its own, and prints what it prints on one thread. The count is the user's, so
// other processes of that user take from it too; the output may not depend on that either.
TEST(ParallelEngine, ThreadsTheSystemRefusesLeaveTheOutputAsItIs) {
  Tree tree;
  build_tree(tree, 5, false);
  chmod(tree.dir.path().c_str(), 0755);
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--json"}}) {
    std::vector<std::string> args = {tree.dir.path()};
    args.insert(args.end(), options.begin(), options.end());
    ProgramRun single = run_unprivileged(args, "1");
    ASSERT_EQ(single.status, 0) << single.err;
    for (const char* processes : {"1", "2", "4"}) {
      ProgramRun limited = run_unprivileged(args, "16", processes);
      EXPECT_EQ(limited.status, 0) << processes << " processes: " << limited.err;
      EXPECT_EQ(limited.out, single.out) << processes << " processes";
      EXPECT_EQ(limited.err, single.err) << processes << " processes";
    }
  }
}

// A reading thread opens into a descriptor table of its own, so that the opens and closes of
// many threads do not all take the one lock of the process's table; TWINSIFT_SHARED_FD_TABLE=1
// keeps them in the shared table, as where the system refuses the copies.
TEST(ParallelEngine, ReadingThreadsOpenIntoTablesOfTheirOwnUnlessTheSharedOneIsAsked) {
  bool refused = false;
  std::thread([&] { refused = unshare(CLONE_FILES) != 0; }).join();
  if (refused) GTEST_SKIP() << "the system refuses private descriptor tables";
  const std::vector<uint64_t> devices = {0xffff0001};  // no disk behind it: not spinning
  const std::vector<ReadItem> items(64, ReadItem{0, 0, 1});
  setenv("TWINSIFT_THREADS", "4", 1);
  for (bool shared : {false, true}) {
    if (shared) setenv("TWINSIFT_SHARED_FD_TABLE", "1", 1);
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mu;
    std::vector<int> opened;  // by the other threads, and left open
    ReadCalls calls;
    calls.task = [&](size_t, ReadMode) {
      usleep(1000);  // long enough for every thread to take some
      if (std::this_thread::get_id() == caller) return true;
      const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
      std::lock_guard<std::mutex> lock(mu);
      opened.push_back(fd);
      return true;
    };
    ReadSchedule(devices).run(items, calls);
    EXPECT_FALSE(opened.empty());
    for (int fd : opened) {
      const bool here = fcntl(fd, F_GETFD) != -1;
      EXPECT_EQ(here, shared) << "descriptor " << fd
                              << (shared ? ", shared table" : ", private tables");
      if (here) close(fd);
    }
  }
  unsetenv("TWINSIFT_SHARED_FD_TABLE");
  unsetenv("TWINSIFT_THREADS");
}

TEST(ThreadCount, TakesOnlyAPositiveNumberFromTheEnvironment) {
  const char* saved = std::getenv("TWINSIFT_THREADS");
  std::string saved_value = saved ? saved : "";
  unsetenv("TWINSIFT_THREADS");
  const int all_cores = thread_count();
  EXPECT_GE(all_cores, 1);
  struct Case {
    const char* value;
    int threads;
  } cases[] = {{"3", 3},          {"1", 1},        {"0", all_cores},    {"-2", all_cores},
               {"4x", all_cores}, {"", all_cores}, {"many", all_cores}, {"100000", 256}};
  for (const Case& c : cases) {
    setenv("TWINSIFT_THREADS", c.value, 1);
    EXPECT_EQ(thread_count(), c.threads) << '"' << c.value << '"';
  }
  if (saved)
    setenv("TWINSIFT_THREADS", saved_value.c_str(), 1);
  else
    unsetenv("TWINSIFT_THREADS");
}

}  // namespace
