// Scans with the digest cache: which files a second scan takes unread, that it takes them at the
// digests a full read gives, and the file systems it keeps nothing for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/cache/digest_cache.h"
#include "app/engine/ctime_proof.h"
#include "app/engine/scan.h"
#include "tests/kit/gated_dir.h"
#include "tests/kit/temp_dir.h"

namespace {

struct Scanned {
  std::map<std::string, Digest> digests;  // by path, of every hashed file
  std::set<std::string> from_cache;
};

Scanned scan_with(const std::string& dir, DigestCache* cache) {
  std::vector<std::string> errors;
  scan(g_files, dir, 1, errors, cache);
  EXPECT_TRUE(errors.empty()) << errors.front();
  Scanned scanned;
  for (const FileEntry& entry : g_files.files) {
    if (entry.state != HashState::hashed) continue;
    scanned.digests[entry.path] = entry.digest;
    if (entry.from_cache) scanned.from_cache.insert(entry.path);
  }
  return scanned;
}

// A scan with the cache at `path` as a new run has it, saved afterwards.
Scanned cached_scan(const std::string& dir, const std::string& path) {
  std::vector<std::string> lines;
  DigestCache cache(path, 1000);
  cache.load(lines);
  Scanned scanned = scan_with(dir, &cache);
  cache.save(lines);
  return scanned;
}

bool times_kept(const std::string& dir) {
  struct statfs fs;
  return statfs(dir.c_str(), &fs) == 0 && ctime_kept_by_system(fs.f_type);
}

void put_times_back(const std::string& path, const struct stat& before) {
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Other bytes of the same size, its times put back as a sync that keeps times leaves them.
void rewrite_in_place(const std::string& path) {
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  std::string bytes = read_file(path);
  bytes[bytes.size() / 2] ^= 1;
  write_file(path, bytes);
  put_times_back(path, before);
}

TEST(CachedScan, ASecondScanReadsOnlyWhatChanged) {
  TempDir tree, keep;
  if (!times_kept(tree.path())) GTEST_SKIP() << "the temporary directory's times prove nothing";
  struct Case {
    const char* name;
    std::function<void(const std::string& subject)> change;
    bool hit;
  } cases[] = {
      {"unchanged", [](const std::string&) {}, true},
      {"rewritten in place, its size and times put back", rewrite_in_place, false},
      {"its mode changed", [](const std::string& p) { chmod(p.c_str(), 0640); }, false},
      {"touched", [](const std::string& p) { set_mtime(p, 1500000000); }, false},
      {"unlinked and written anew (often on the same inode), times put back",
       [](const std::string& p) {
         struct stat before;
         ASSERT_EQ(stat(p.c_str(), &before), 0);
         std::string bytes = read_file(p);
         unlink(p.c_str());
         write_file(p, bytes);
         put_times_back(p, before);
       },
       false},
      {"replaced by rename with a copy of itself, times put back",
       [](const std::string& p) {
         struct stat before;
         ASSERT_EQ(stat(p.c_str(), &before), 0);
         write_file(p + ".new", read_file(p));
         put_times_back(p + ".new", before);
         ASSERT_EQ(rename((p + ".new").c_str(), p.c_str()), 0);
       },
       false},
  };
  // Each case twice: small files, read a size at a time, and larger ones, first told apart by
  // their ends. Every subject has a twin of its bytes that stays as it is.
  std::vector<std::string> subjects, twins;
  for (const Case& c : cases)
    for (size_t size : {100u, 70000u}) {
      size += 10 * static_cast<size_t>(&c - cases);
      std::string bytes(size, static_cast<char>('a' + (&c - cases)));
      std::string name = std::to_string(&c - cases) + "_" + std::to_string(size);
      subjects.push_back(tree.write(name + "/subject", bytes));
      twins.push_back(tree.write(name + "/twin", bytes));
    }
  wait_until_settled(tree.path());
  // Written moments before the scan: its status might change again unseen, so nothing is kept.
  const std::string fresh = tree.write("fresh/subject", "fresh bytes");
  tree.write("fresh/twin", "fresh bytes");

  const std::string path = keep / "digests";
  Scanned first = cached_scan(tree.path(), path);
  EXPECT_TRUE(first.from_cache.empty());
  for (size_t i = 0; i < subjects.size(); ++i) cases[i / 2].change(subjects[i]);

  Scanned second = cached_scan(tree.path(), path);
  for (size_t i = 0; i < subjects.size(); ++i) {
    EXPECT_EQ(second.from_cache.count(subjects[i]), cases[i / 2].hit ? 1u : 0u)
        << cases[i / 2].name << ": " << subjects[i];
    EXPECT_EQ(second.from_cache.count(twins[i]), 1u) << twins[i];
  }
  EXPECT_EQ(second.from_cache.count(fresh), 0u);
  EXPECT_EQ(second.digests, scan_with(tree.path(), nullptr).digests);
  // What is read is kept in turn, once its status has settled.
  wait_until_settled(tree.path());
  cached_scan(tree.path(), path);
  EXPECT_EQ(cached_scan(tree.path(), path).from_cache.size(), second.digests.size());
}

// FUSE file systems make up status-change times, so a tree seen through one keeps no entry,
// while the same files seen directly do.
TEST(CachedScan, NothingIsKeptWhereStatusTimesProveNothing) {
  TempDir source, keep;
  for (const char* name : {"a", "b"}) source.write(name, "the same photo");
  GatedDir gated(source.path());
  if (!gated.unavailable().empty()) GTEST_SKIP() << gated.unavailable();
  gated.open_gate();
  wait_until_settled(source.path());
  for (const std::string& dir : {gated.path(), source.path()}) {
    DigestCache cache(keep / "digests", 1000);
    EXPECT_EQ(scan_with(dir, &cache).digests.size(), 2u) << dir;
    EXPECT_EQ(cache.entries(), dir == source.path() && times_kept(dir) ? 2u : 0u) << dir;
  }
}

}  // namespace
