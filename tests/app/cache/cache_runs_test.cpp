// The program's runs with a digest cache: the same reports, statuses and removals as without it,
// a cache that lies costs a refusal and never a file, and runs at once share one cache.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/cache/digest_cache.h"
#include "tests/kit/run_program.h"
#include "tests/kit/running_program.h"
#include "tests/kit/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A small tree as the benchmark generates its own: copies, twins, shared and unique sizes, small
// files and files past 64 KiB.
void generate_tree(const std::string& dir) {
  ProgramRun made = run_program({"python3", TWINSIFT_SOURCE_DIR "/bench/gen_tree.py", dir,
                                 "--stream", "3", "--files", "300", "--min-size", "1", "--max-size",
                                 "140000", "--dup-fraction", "0.3", "--twin-fraction", "0.05",
                                 "--unique-fraction", "0.1", "--size-pool", "60"});
  ASSERT_EQ(made.status, 0) << made.err;
}

ProgramOptions with_cache(const std::string& path) {
  ProgramOptions options;
  options.env["TWINSIFT_CACHE"] = path;
  return options;
}

std::string ignoring(const std::string& path, const std::string& reason) {
  return "twinsift: ignoring the digest cache " + path + ": " + reason + "\n";
}

FileStatus status_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// The files of the tree whose size another file of it has: those a scan must have digests of.
std::vector<std::string> sharing_a_size(const std::string& tree) {
  std::map<uintmax_t, std::vector<std::string>> by_size;
  for (const auto& entry : fs::recursive_directory_iterator(tree))
    if (entry.is_regular_file() && entry.file_size() > 0)
      by_size[entry.file_size()].push_back(entry.path());
  std::vector<std::string> paths;
  for (const auto& [size, group] : by_size)
    if (group.size() > 1) paths.insert(paths.end(), group.begin(), group.end());
  return paths;
}

// Every file the next scan of `tree` must know the digest of is in the cache: it reads none.
void expect_all_cached(const std::string& cache_path, const std::string& tree) {
  std::vector<std::string> lines;
  DigestCache cache(cache_path, 1000000);
  cache.load(lines);
  EXPECT_TRUE(lines.empty()) << lines[0];
  size_t missing = 0;
  for (const std::string& path : sharing_a_size(tree)) missing += !cache.find(status_of(path));
  EXPECT_EQ(missing, 0u) << tree;
}

std::string with_root(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::vector<std::string> files_under(const std::string& tree) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(tree))
    names.push_back(fs::relative(entry.path(), tree));
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CacheRuns, ReportsAndStatusesAreTheSameWithTheCache) {
  TempDir top;
  const std::string tree = top / "tree";
  generate_tree(tree);
  wait_until_settled(tree);
  // TWINSIFT_CACHE=1 keeps it in the user's cache directory, made private.
  ProgramOptions cached;
  cached.env = {{"TWINSIFT_CACHE", "1"}, {"XDG_CACHE_HOME", top / "xdg"}};
  const std::string cache_path = top / "xdg/twinsift/digests";
  ProgramRun first = run_twinsift({tree}, cached);
  EXPECT_EQ(first.err, "");  // a first use has nothing to warn about
  EXPECT_EQ(first.out, run_twinsift({tree}).out);
  for (const std::string& made : {top / "xdg", top / "xdg/twinsift", cache_path}) {
    struct stat st;
    ASSERT_EQ(stat(made.c_str(), &st), 0) << made;
    EXPECT_EQ(st.st_mode & 0777, made == cache_path ? 0600u : 0700u) << made;
  }
  expect_all_cached(cache_path, tree);

  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {},
           {"--plan"},
           {"--json"},
           {"--keep", "oldest", "--plan"},
           {"--min-size", "50000"},
           {"--json", "--plan", "--min-size", "0"},
       }) {
    args.insert(args.begin(), tree);
    ProgramRun plain = run_twinsift(args), with = run_twinsift(args, cached);
    std::string label = args.size() > 1 ? args[1] : "the report";
    EXPECT_EQ(with.out, plain.out) << label;
    EXPECT_EQ(with.err, plain.err) << label;
    EXPECT_EQ(with.status, plain.status) << label;
  }
}

// Two trees of the same bytes, names and times: one deleted in without the cache, the other
// with every digest from it.
TEST(CacheRuns, DeletionsAreTheSameWithTheCache) {
  TempDir top;
  const std::string plain_tree = top / "plain", cached_tree = top / "cached";
  generate_tree(plain_tree);
  generate_tree(cached_tree);
  wait_until_settled(top.path());
  const std::string cache_path = top / "digests";
  run_twinsift({cached_tree}, with_cache(cache_path));
  expect_all_cached(cache_path, cached_tree);

  ProgramRun plain = run_twinsift({plain_tree, "--delete", "--yes"});
  ProgramRun with = run_twinsift({cached_tree, "--delete", "--yes"}, with_cache(cache_path));
  EXPECT_NE(plain.out.find("deleted "), std::string::npos);
  EXPECT_EQ(with_root(with.out, cached_tree, plain_tree), plain.out);
  EXPECT_EQ(with.err, plain.err);
  EXPECT_EQ(with.status, plain.status);
  EXPECT_EQ(files_under(cached_tree), files_under(plain_tree));
}

// An entry edited to give a file another's digest groups the two, and the bytes, compared
// before any removal, keep both.
TEST(CacheRuns, ALyingCacheCostsARefusalNeverAFile) {
  struct Case {
    const char* lie_about;  // the file given the other's digest
    const char* reason;
  } cases[] = {
      {"copy", "its bytes differ from the kept file %K; the digest cache gave it a wrong digest"},
      {"keep", "the kept file %K does not hold the digest the digest cache gave it"},
  };
  for (const Case& c : cases) {
    TempDir top;
    const std::string keep = top.write("tree/keep", "holiday photo A");
    const std::string copy = top.write("tree/copy", "holiday photo B");
    set_mtime(keep, 2000);
    set_mtime(copy, 1000);
    wait_until_settled(top.path());
    const std::string cache_path = top / "digests";
    run_twinsift({top / "tree"}, with_cache(cache_path));
    {
      std::vector<std::string> lines;
      DigestCache cache(cache_path, 1000);
      cache.load(lines);
      const std::string& liar = c.lie_about == std::string("copy") ? copy : keep;
      const std::string& other = liar == copy ? keep : copy;
      const Digest* truth = cache.find(status_of(other));
      ASSERT_NE(truth, nullptr);
      cache.put(status_of(liar), Digest(*truth));
      cache.save(lines);
      ASSERT_TRUE(lines.empty()) << lines[0];
    }
    ProgramRun run = run_twinsift({top / "tree", "--delete", "--yes"}, with_cache(cache_path));
    EXPECT_NE(run.out.find("== 2 files x 15 bytes"), std::string::npos) << c.lie_about;
    EXPECT_EQ(run.err, copy + ": not deleted: " + with_root(c.reason, "%K", keep) + "\n")
        << c.lie_about;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file(keep), "holiday photo A");
    EXPECT_EQ(read_file(copy), "holiday photo B");
  }
}

// A cache this run may not read is ignored and written anew: it is the cache's own name.
TEST(CacheRuns, AnUnreadableCacheIsWrittenAnew) {
  TempDir top;
  top.write("tree/a", "twice");
  top.write("tree/b", "twice");
  const std::string cache_dir = top / "cache", cache_path = cache_dir + "/digests";
  fs::create_directory(cache_dir);
  write_file(cache_path, "unreadable");
  ProgramOptions options = with_cache(cache_path);
  // Root reads whatever the mode says, so it runs as nobody, who owns the cache.
  options.as_nobody = geteuid() == 0;
  if (options.as_nobody) {
    for (const std::string& path : {top.path(), cache_dir, cache_path, top / "tree"})
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    for (const std::string& path : {top / "tree/a", top / "tree/b"}) chmod(path.c_str(), 0644);
  }
  ASSERT_EQ(chmod(cache_path.c_str(), 0), 0);
  ProgramRun run = run_twinsift({top / "tree"}, options);
  EXPECT_EQ(run.err, ignoring(cache_path, "Permission denied"));
  EXPECT_EQ(run.status, 0);
  struct stat st;
  ASSERT_EQ(stat(cache_path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(run_twinsift({top / "tree"}, options).err, "");
}

// Runs at once, on two trees and one cache: each reports what it reports alone, and the cache
// ends whole with what all of them read.
TEST(CacheRuns, RunsAtOnceShareOneWholeCache) {
  TempDir top;
  const std::string trees[] = {top / "one", top / "two"};
  generate_tree(trees[0]);
  generate_tree(trees[1]);
  wait_until_settled(top.path());
  const std::string cache_path = top / "digests";
  std::vector<std::unique_ptr<RunningProgram>> runs;
  for (int i = 0; i < 6; ++i)
    runs.push_back(
        std::make_unique<RunningProgram>(twinsift_argv({trees[i % 2]}), with_cache(cache_path)));
  for (size_t i = 0; i < runs.size(); ++i) {
    ProgramRun run = runs[i]->finish(60000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, run_twinsift({trees[i % 2]}).out) << i;
    EXPECT_EQ(run.err.find("cannot write"), std::string::npos) << run.err;
  }
  expect_all_cached(cache_path, trees[0]);
  expect_all_cached(cache_path, trees[1]);
}

}  // namespace
