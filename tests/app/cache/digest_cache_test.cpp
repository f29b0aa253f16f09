// The digest cache on its own: what a hit needs, the files it refuses and how, its bounds, and
// the lock and rename that keep the file whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/cache/cache_file.h"
#include "app/cache/cache_settings.h"
#include "app/cache/digest_cache.h"
#include "tests/kit/temp_dir.h"

namespace {

// More entries than these tests ever store; only TheOldestGoFirst passes a smaller bound and
// reaches it.
constexpr uint64_t kBound = 1000;

// Everything but the inode is fixed, so the same inode gives an equal status each time, and two
// inodes differ in identity alone.
FileStatus status(uint64_t inode) {
  return {7, inode, 4096, {1700000000, 123456789}, {1700000100, 987654321}};
}

// The first byte tells the entries apart, the last shows that the digest's end is kept too. Only
// the low 8 bits of n count, so 1 and 257 would give the same digest.
Digest digest_of(int n) {
  Digest digest{};
  digest.bytes[0] = static_cast<uint8_t>(n);
  digest.bytes[31] = 0xa5;
  return digest;
}

// The cache at `path` as a new run sees it; `errors` gets what its load said.
DigestCache loaded(const std::string& path, std::vector<std::string>& errors,
                   uint64_t bound = kBound) {
  DigestCache cache(path, bound);
  cache.load(errors);
  return cache;
}

// A whole cache file holding the given inodes' entries (of status(inode), digest_of(inode)).
void write_cache(const std::string& path, const std::vector<uint64_t>& inodes) {
  std::vector<std::string> errors;
  DigestCache cache(path, kBound);
  cache.load(errors);
  for (uint64_t inode : inodes) cache.put(status(inode), digest_of(static_cast<int>(inode)));
  // Only what save says matters here, so the load's messages are dropped first.
  errors.clear();
  cache.save(errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
}

// A hit needs the right digest, not just an entry. The lookup is not a mere read: it also marks
// the entry as seen today, which TheOldestGoFirst relies on.
bool hits(DigestCache& cache, uint64_t inode) {
  const Digest* found = cache.find(status(inode));
  return found && *found == digest_of(static_cast<int>(inode));
}

// Rewrites the header's save day (and the checksum), as if the file had been written then.
void set_saved_day(const std::string& path, int64_t day) {
  std::string bytes = read_file(path);
  ASSERT_GE(bytes.size(), sizeof(CacheHeader));
  CacheHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  // The entries' ages follow from this day, so moving it back makes all of them older without
  // touching their bytes. It must be set before the checksum is computed, which covers it.
  header.saved_day = day;
  // The checksum is chained: the header's bytes before the checksum field give the key that starts
  // the sum over the entries. Leaving out either part would make the file load as damaged.
  uint64_t key = cache_checksum(&header, offsetof(CacheHeader, checksum), kChecksumStart);
  header.checksum = cache_checksum(bytes.data() + sizeof header, bytes.size() - sizeof header, key);
  std::memcpy(bytes.data(), &header, sizeof header);
  write_file(path, bytes);
}

std::string ignoring(const std::string& path, const std::string& reason) {
  return "twinsift: ignoring the digest cache " + path + ": " + reason;
}

TEST(DigestCache, OnlyTheWholeStatusHits) {
  TempDir dir;
  const std::string path = dir / "digests";
  write_cache(path, {10});
  struct Case {
    const char* changed;
    std::function<void(FileStatus&)> change;
    bool other_file;  // another identity: the entry of the first stays
  } cases[] = {
      {"nothing", [](FileStatus&) {}, false},
      {"the device", [](FileStatus& s) { s.device = 8; }, true},
      {"the inode", [](FileStatus& s) { s.inode = 11; }, true},
      {"the size", [](FileStatus& s) { s.size += 1; }, false},
      {"the modification second", [](FileStatus& s) { s.mtime.tv_sec -= 1; }, false},
      {"the modification nanosecond", [](FileStatus& s) { s.mtime.tv_nsec += 1; }, false},
      {"the status-change second", [](FileStatus& s) { s.ctime.tv_sec += 1; }, false},
      {"the status-change nanosecond", [](FileStatus& s) { s.ctime.tv_nsec -= 1; }, false},
  };
  // Each case loads the file afresh, because a lookup with a changed status can drop the entry
  // from the cache in memory.
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    DigestCache cache = loaded(path, errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    FileStatus seen = status(10);
    c.change(seen);
    // The changed status is looked up first, then the original. With size 4097 the device and
    // inode still match, so the entry is dropped and the original misses as well; with inode 11 it
    // is another file, and the entry of 10 still hits.
    const Digest* found = cache.find(seen);
    bool unchanged = std::string(c.changed) == "nothing";
    EXPECT_EQ(found != nullptr, unchanged) << c.changed;
    // An entry whose file shows another status can never hit again, and goes.
    EXPECT_EQ(hits(cache, 10), unchanged || c.other_file) << c.changed;
  }
  // What does not fit an entry is not kept.
  std::vector<std::string> errors;
  DigestCache cache = loaded(path, errors);
  FileStatus huge = status(20), ancient = status(21);
  // A size of 2^48 bytes, and below a time 2^40 seconds before 1970, lie outside what an entry
  // holds. Cutting them to fit could let the entry match some other file's status.
  huge.size = int64_t{1} << 48;
  ancient.mtime.tv_sec = -(int64_t{1} << 40);
  cache.put(huge, digest_of(20));
  cache.put(ancient, digest_of(21));
  EXPECT_EQ(cache.find(huge), nullptr);
  EXPECT_EQ(cache.find(ancient), nullptr);
}

TEST(DigestCache, UnusableFilesAreIgnoredWithOneLineAndReplacedWhenOurs) {
  TempDir dir;
  const std::string good_path = dir / "good";
  write_cache(good_path, {10, 11, 12});
  const std::string good = read_file(good_path);
  struct Case {
    const char* name;
    // Puts the unusable file at the path; reason is what the load must then say, and replaced
    // tells whether a save may write over it.
    std::function<void(const std::string& path)> make;
    std::string reason;
    bool replaced;
  } cases[] = {
      {"missing, its lock left by the run that wrote it",
       [](const std::string& p) { write_file(p + ".lock", ""); }, "No such file or directory",
       true},
      {"empty", [](const std::string& p) { write_file(p, ""); }, "it is truncated", true},
      {"cut within the header", [&](const std::string& p) { write_file(p, good.substr(0, 30)); },
       "it is truncated", true},
      {"cut within the entries",
       [&](const std::string& p) { write_file(p, good.substr(0, good.size() - 10)); },
       "it is truncated", true},
      {"a byte of an entry changed",
       [&](const std::string& p) {
         std::string bytes = good;
         // One flipped bit leaves the length as it was, so the file is reported as damaged and not
         // as truncated.
         bytes[bytes.size() - 100] ^= 1;
         write_file(p, bytes);
       },
       "it is damaged", true},
      {"bytes past its end", [&](const std::string& p) { write_file(p, good + "more"); },
       "it is damaged", true},
      {"another version",
       [&](const std::string& p) {
         std::string bytes = good;
         // The checksum is left as it was and no longer matches, yet the version is the reason
         // expected: it has to be judged before the checksum.
         bytes[offsetof(CacheHeader, version)] = 2;
         write_file(p, bytes);
       },
       "it was written by another version", true},
      {"not a cache", [](const std::string& p) { write_file(p, "my notes, not a cache\n"); },
       "it is not a digest cache; it is left as it is", false},
      {"a link to a cache",
       [&](const std::string& p) { ASSERT_EQ(symlink(good_path.c_str(), p.c_str()), 0); },
       "Is a symbolic link; it is left as it is", false},
      {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); },
       "Is a directory; it is left as it is", false},
  };
  for (const Case& c : cases) {
    // The case's index gives each one a path of its own within the shared directory.
    const std::string path = dir / (std::string("case ") + std::to_string(&c - cases));
    c.make(path);
    const std::string before = read_file(path);
    std::vector<std::string> errors;
    DigestCache cache = loaded(path, errors);
    // Comparing the whole vector also checks that there is exactly one line.
    EXPECT_EQ(errors, std::vector<std::string>{ignoring(path, c.reason)}) << c.name;
    EXPECT_FALSE(hits(cache, 10)) << c.name;
    cache.put(status(13), digest_of(13));
    errors.clear();
    // Saving says nothing even when the file is left as it is: the load has already told why.
    cache.save(errors);
    EXPECT_TRUE(errors.empty()) << c.name << ": " << errors[0];
    DigestCache again = loaded(path, errors);
    if (c.replaced) {
      EXPECT_TRUE(errors.empty()) << c.name;
      EXPECT_TRUE(hits(again, 13)) << c.name;
      // Nothing is salvaged from a refused file: the new one holds 13 but not 10, even where the
      // old entries were mostly intact.
      EXPECT_FALSE(hits(again, 10)) << c.name;
    } else {
      EXPECT_EQ(errors.size(), 1u) << c.name;
      EXPECT_EQ(read_file(path), before) << c.name;
    }
  }
}

TEST(DigestCache, AnotherUsersFileIsLeftAlone) {
  // Only root may change a file's owner, and the test needs a file that this process can read but
  // does not own.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  TempDir dir;
  const std::string path = dir / "digests";
  write_cache(path, {10});
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  const std::string before = read_file(path);
  std::vector<std::string> errors;
  DigestCache cache = loaded(path, errors);
  EXPECT_EQ(errors, std::vector<std::string>{
                        ignoring(path, "it belongs to another user; it is left as it is")});
  EXPECT_FALSE(hits(cache, 10));
  // With an entry to write, the save has a reason to touch the file and must still leave it alone.
  cache.put(status(11), digest_of(11));
  cache.save(errors);
  EXPECT_EQ(read_file(path), before);
}

// Entries unseen for 90 days go, then the oldest beyond the bound; a file seen again is young.
TEST(DigestCache, TheOldestGoFirst) {
  TempDir dir;
  const std::string path = dir / "digests";
  const int64_t today = days_since_epoch();
  write_cache(path, {1, 2});
  // Entries 1 and 2 are now 95 days old, past the limit of 90.
  set_saved_day(path, today - 95);
  std::vector<std::string> errors;
  {
    DigestCache cache = loaded(path, errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    // This lookup makes 2 young again before the save. Entry 1 is not looked up, so it is gone by
    // the next load.
    EXPECT_TRUE(hits(cache, 2));  // still true, and seen today
    cache.put(status(3), digest_of(3));
    cache.save(errors);
  }
  // Entries 2 and 3, both seen today, become ten days old together.
  set_saved_day(path, today - 10);
  {
    // With a bound of 2, adding 4 to 2 and 3 makes three entries for two places.
    DigestCache cache = loaded(path, errors, 2);
    EXPECT_FALSE(hits(cache, 1));
    cache.put(status(4), digest_of(4));
    // Checked before the save: the bound already holds in memory.
    EXPECT_EQ(cache.entries(), 2u);
    cache.save(errors);
  }
  DigestCache cache = loaded(path, errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
  EXPECT_TRUE(hits(cache, 4));
  // 2 and 3 are equally old, so either may go; the two results differ only when exactly one is
  // left.
  EXPECT_NE(hits(cache, 2), hits(cache, 3));  // one of the two of ten days
  EXPECT_EQ(cache.entries(), 2u);
}

TEST(DigestCache, RunsAtOnceKeepWhatEachOneRead) {
  TempDir dir;
  // The directory sub does not exist yet; the save creates it, and the end of the test checks that
  // it is private.
  const std::string path = dir / "sub/digests";
  write_cache(path, {1, 2});
  std::vector<std::string> errors;
  // Both load before either saves, so the second knows nothing of entry 3.
  DigestCache first = loaded(path, errors), second = loaded(path, errors);
  first.put(status(3), digest_of(3));
  FileStatus changed = status(2);
  changed.ctime.tv_sec += 5;
  EXPECT_EQ(second.find(changed), nullptr);  // drops 2's entry
  second.put(status(4), digest_of(4));
  first.save(errors);
  // The first save left 1, 2 and 3 in the file. This one has to merge with them: keep 3, add 4,
  // and not bring back 2, whose file it saw changed. That leaves 1, 3 and 4.
  second.save(errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
  DigestCache after = loaded(path, errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(hits(after, 1));
  EXPECT_FALSE(hits(after, 2));
  EXPECT_TRUE(hits(after, 3));
  EXPECT_TRUE(hits(after, 4));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((dir / "sub").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(DigestCache, AHeldLockLeavesTheCacheToItsHolder) {
  TempDir dir;
  const std::string path = dir / "digests";
  write_cache(path, {1});
  const std::string before = read_file(path);
  // The lock file is there already, left by the save in write_cache.
  int lock = open((path + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  // flock locks belong to the open file description, so this one shuts out the save below although
  // both are in the same process.
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  std::vector<std::string> errors;
  DigestCache cache = loaded(path, errors);
  EXPECT_TRUE(hits(cache, 1));  // reading needs no lock
  cache.put(status(2), digest_of(2));
  // The lock's holder is this very thread, so a save that waited for it without limit would hang;
  // it has to give up and report.
  cache.save(errors);
  close(lock);
  EXPECT_EQ(errors, std::vector<std::string>{"twinsift: cannot write the digest cache " + path +
                                             ": another run holds its lock"});
  EXPECT_EQ(read_file(path), before);
}

TEST(DigestCache, ARunKilledWhileWritingLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir / "digests";
  write_cache(path, {1});
  // A child process does the save, since dying in the middle of it would end the test program too.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::vector<std::string> errors;
    DigestCache cache = loaded(path, errors);
    cache.put(status(2), digest_of(2));
    // The hook runs when the temporary file is written but not yet renamed. Status 3 proves that
    // it ran; the 0 below would mean that the save went through without it. Set in the child, it
    // leaves the parent's hook as it was.
    g_before_cache_rename = [](const char*) { _exit(3); };
    cache.save(errors);
    _exit(0);
  }
  int wait_status = 0;
  ASSERT_EQ(waitpid(child, &wait_status, 0), child);
  ASSERT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 3);
  EXPECT_TRUE(std::filesystem::exists(path + ".tmp"));
  std::vector<std::string> errors;
  DigestCache cache = loaded(path, errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
  EXPECT_TRUE(hits(cache, 1));
  EXPECT_FALSE(hits(cache, 2));
  // The next run takes the half-written file for its own leftover.
  cache.put(status(3), digest_of(3));
  // The child's lock went with the child, so it does not block this save.
  cache.save(errors);
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  DigestCache after = loaded(path, errors);
  EXPECT_TRUE(hits(after, 1) && hits(after, 3));
}

TEST(CacheSettings, TheEnvironmentNamesTheFile) {
  struct Case {
    const char* cache;  // TWINSIFT_CACHE; null: unset
    const char* cache_home;
    const char* home;
    const char* path;  // null: no cache
    // Expected message; null: what was said is not checked.
    const char* line;
  } cases[] = {
      {nullptr, "/x", "/h", nullptr, nullptr},
      {"", "/x", "/h", nullptr, nullptr},
      {"0", "/x", "/h", nullptr, nullptr},
      {"1", "/x", "/h", "/x/twinsift/digests", nullptr},
      {"1", "relative", "/h", "/h/.cache/twinsift/digests", nullptr},
      {"1", nullptr, "/h", "/h/.cache/twinsift/digests", nullptr},
      {"1", nullptr, nullptr, nullptr,
       "twinsift: ignoring the digest cache: neither XDG_CACHE_HOME nor HOME names a directory"},
      {"/some/file", "/x", "/h", "/some/file", nullptr},
  };
  const char* names[] = {"TWINSIFT_CACHE", "XDG_CACHE_HOME", "HOME"};
  std::vector<std::string> saved;
  // "\1" stands for a variable that was not set, so that the end of the test can tell it from one
  // set to an empty value.
  for (const char* name : names) saved.push_back(std::getenv(name) ? std::getenv(name) : "\1");
  for (const Case& c : cases) {
    const char* values[] = {c.cache, c.cache_home, c.home};
    for (int i = 0; i < 3; ++i) values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
    std::vector<std::string> errors;
    std::unique_ptr<DigestCache> cache = digest_cache_from_environment(errors);
    std::string label = std::string(c.cache ? c.cache : "unset") + ", " +
                        (c.cache_home ? c.cache_home : "-") + ", " + (c.home ? c.home : "-");
    // An empty string stands for no cache on both sides, so a null pointer is never followed.
    EXPECT_EQ(cache ? cache->path() : "", c.path ? c.path : "") << label;
    if (c.line) {
      EXPECT_EQ(errors, std::vector<std::string>{c.line}) << label;
    }
  }
  // The environment belongs to the whole process, so later tests would see these values. The
  // checks above are all EXPECTs, which do not return early, so a failure still gets here.
  for (int i = 0; i < 3; ++i)
    saved[i] == "\1" ? unsetenv(names[i]) : setenv(names[i], saved[i].c_str(), 1);
}

}  // namespace
