#include "app/reads/read_schedule.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "app/base/sha256.h"
#include "app/engine/groups.h"
#include "app/engine/scan.h"
#include "app/front/logic.h"
#include "tests/kit/sha256_hex.h"
#include "tests/kit/temp_dir.h"

namespace {

// Sets TWINSIFT_THREADS and which disks count as spinning while it lives.
class ReadSetting {
 public:
  ReadSetting(const char* threads, SpinningDisks disks) {
    if (const char* was = getenv("TWINSIFT_THREADS")) was_ = was;
    setenv("TWINSIFT_THREADS", threads, 1);
    set_spinning_disks(disks);
  }
  ~ReadSetting() {
    if (was_.empty())
      unsetenv("TWINSIFT_THREADS");
    else
      setenv("TWINSIFT_THREADS", was_.c_str(), 1);
    set_spinning_disks(SpinningDisks::as_reported);
  }
  ReadSetting(const ReadSetting&) = delete;
  ReadSetting& operator=(const ReadSetting&) = delete;

 private:
  std::string was_;
};

struct Call {
  size_t item;
  ReadMode mode;
};

// Devices no disk stands behind: reported, they are not spinning.
const std::vector<uint64_t> kDevices = {0xffff0001, 0xffff0002};

// Items on both devices with records out of order; every odd record's cache-only read would
// have had to wait.
std::vector<ReadItem> mixed_items() {
  std::vector<ReadItem> items;
  const uint32_t records[] = {7, 2, 9, 4, 1, 8, 3, 6, 5, 0};
  for (size_t i = 0; i < std::size(records); ++i)
    items.push_back({records[i], records[i] % 2 == 0 ? 0u : 1u, static_cast<int64_t>(i % 3) * 100});
  return items;
}

// The schedule's calls; the probe must not run where its answer is given or nothing waits.
ReadCalls calls_of(std::function<bool(size_t, ReadMode)> task,
                   std::function<int64_t(size_t, int64_t)> fetch) {
  return {std::move(task), std::move(fetch), [](size_t) {
            ADD_FAILURE() << "a probe";
            return false;
          }};
}

TEST(ReadSchedule, OnSpinningDisksWhatWouldWaitIsFetchedOnceAndReadOnlyAfterItsFetch) {
  ReadSetting setting("4", SpinningDisks::all);
  const std::vector<ReadItem> items = mixed_items();
  std::mutex mu;
  std::vector<Call> calls;
  std::vector<size_t> fetched;
  std::map<uint32_t, std::vector<uint32_t>> fetch_order;  // device -> records, in fetch order
  ReadSchedule(kDevices).run(
      items, calls_of(
                 [&](size_t i, ReadMode mode) {
                   std::lock_guard<std::mutex> lock(mu);
                   if (mode == ReadMode::may_wait) {
                     EXPECT_NE(std::find(fetched.begin(), fetched.end(), i), fetched.end())
                         << "read before its fetch";
                   }
                   calls.push_back({i, mode});
                   return mode == ReadMode::may_wait || items[i].record % 3 != 0;
                 },
                 [&](size_t i, int64_t) {
                   std::lock_guard<std::mutex> lock(mu);
                   fetched.push_back(i);
                   fetch_order[items[i].device].push_back(items[i].record);
                   return items[i].cost;
                 }));

  std::vector<size_t> cache_only;
  std::map<uint32_t, std::vector<uint32_t>> waited;  // device -> records
  for (const Call& call : calls) {
    if (call.mode == ReadMode::cache_only) {
      EXPECT_TRUE(waited.empty()) << "a waiting read before every cache-only read was made";
      cache_only.push_back(call.item);
    } else {
      waited[items[call.item].device].push_back(items[call.item].record);
    }
  }
  std::sort(cache_only.begin(), cache_only.end());
  EXPECT_EQ(cache_only, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Small files are fetched several at once, so only the large ones keep table order (see below).
  const std::map<uint32_t, std::vector<uint32_t>> expected{{0, {0, 6}}, {1, {3, 9}}};
  for (auto& [device, records] : fetch_order) std::sort(records.begin(), records.end());
  EXPECT_EQ(fetch_order, expected);
  for (auto& [device, records] : waited) std::sort(records.begin(), records.end());
  EXPECT_EQ(waited, expected);
}

// Fetches that ask for more than the fetchers may hold ahead are not followed by others until
// their files have been read, so fetched pages cannot crowd each other out of memory.
TEST(ReadSchedule, SmallFilesAreFetchedABoundedLeadAhead) {
  ReadSetting setting("4", SpinningDisks::all);
  std::vector<ReadItem> items;
  for (uint32_t r : {5, 0, 11, 3, 8, 1, 10, 6, 2, 9, 4, 7}) items.push_back({r, 0, 1000});
  std::mutex mu;
  int unread = 0;  // fetched and not yet read
  int most_unread = 0;
  std::vector<uint32_t> fetched;
  ReadSchedule(kDevices).run(items, calls_of(
                                        [&](size_t, ReadMode mode) {
                                          if (mode == ReadMode::cache_only) return false;
                                          usleep(1000);
                                          std::lock_guard<std::mutex> lock(mu);
                                          --unread;
                                          return true;
                                        },
                                        [&](size_t i, int64_t) {
                                          std::lock_guard<std::mutex> lock(mu);
                                          most_unread = std::max(most_unread, ++unread);
                                          fetched.push_back(items[i].record);
                                          return int64_t{1} << 40;
                                        }));
  EXPECT_LE(most_unread, kDiskFetchers);
  std::sort(fetched.begin(), fetched.end());
  EXPECT_EQ(fetched, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// Large files are not fetched: each is read once every read before it in table order, small or
// large, is done, so the disk streams one large file at a time.
TEST(ReadSchedule, LargeFilesAreReadOneAfterAnotherInTableOrder) {
  ReadSetting setting("4", SpinningDisks::all);
  constexpr int64_t kSmall = 1000;
  std::vector<ReadItem> items;
  for (uint32_t r : {5, 0, 11, 3, 8, 1, 10, 6, 2, 9, 4, 7})
    items.push_back({r, 0, r % 4 == 1 ? kSmall : int64_t{1} << 30});
  std::mutex mu;
  std::vector<bool> read(items.size());  // by record
  ReadSchedule(kDevices).run(items,
                             calls_of(
                                 [&](size_t i, ReadMode mode) {
                                   if (mode == ReadMode::cache_only) return false;
                                   const uint32_t record = items[i].record;
                                   if (items[i].cost > kSmall) {
                                     std::lock_guard<std::mutex> lock(mu);
                                     for (uint32_t r = 0; r < record; ++r)
                                       EXPECT_TRUE(read[r]) << record << " read before " << r;
                                   }
                                   usleep(1000);
                                   std::lock_guard<std::mutex> lock(mu);
                                   read[record] = true;
                                   return true;
                                 },
                                 [&](size_t i, int64_t) {
                                   EXPECT_EQ(items[i].cost, kSmall) << "a large file fetched";
                                   return items[i].cost;
                                 }));
  EXPECT_EQ(std::count(read.begin(), read.end(), true), 12);
}

// On a disk found serving parallel reads, what would have waited and reads more than a small
// file is read at once, costliest first and without a fetch; small files are still fetched in
// table order first. The disk's cache-only reads stay, for the next run too.
TEST(ReadSchedule, DisksServingParallelReadsReadLargeFilesAtOnceAndFetchSmallOnes) {
  ReadSetting setting("1", SpinningDisks::all_serving_parallel_reads);
  std::vector<ReadItem> items;
  for (uint32_t r : {4, 1, 5, 0, 3, 2})
    items.push_back({r, 0, r % 2 ? int64_t{1000} << r : 8 << 20 << r});
  std::vector<Call> calls;
  std::mutex mu;
  std::vector<uint32_t> fetched;
  ReadSchedule schedule(kDevices);
  for (int run = 0; run < 2; ++run) {
    calls.clear();
    fetched.clear();
    schedule.run(items, calls_of(
                            [&](size_t i, ReadMode mode) {
                              calls.push_back({i, mode});
                              return mode == ReadMode::may_wait;
                            },
                            [&](size_t i, int64_t) {
                              std::lock_guard<std::mutex> lock(mu);
                              fetched.push_back(items[i].record);
                              return items[i].cost;
                            }));
    std::vector<uint32_t> waited;
    for (size_t c = 0; c < calls.size(); ++c) {
      EXPECT_EQ(calls[c].mode, c < items.size() ? ReadMode::cache_only : ReadMode::may_wait) << run;
      if (c >= items.size()) waited.push_back(items[calls[c].item].record);
    }
    std::sort(fetched.begin(), fetched.end());  // the fetchers of small files ask at once
    EXPECT_EQ(fetched, (std::vector<uint32_t>{1, 3, 5})) << run;
    EXPECT_EQ(waited, (std::vector<uint32_t>{1, 3, 5, 4, 2, 0})) << run;
  }
}

// The probe's answer from what its reads take: here a sleep stands for the disk.
TEST(ReadSchedule, TheProbeFindsParallelReadsWhereReadsAtOnceTakeLittleMoreThanOne) {
  std::vector<size_t> positions(2 * kProbeReads + 5);
  for (size_t p = 0; p < positions.size(); ++p) positions[p] = p;
  std::mutex disk;
  struct Case {
    const char* name;
    std::function<bool(size_t)> probe;
    bool parallel;
  } cases[] = {
      {"no seek", [](size_t) { return true; }, true},
      {"served at once",
       [](size_t) {
         usleep(5000);
         return true;
       },
       true},
      {"served one at a time",
       [&](size_t) {
         std::lock_guard<std::mutex> lock(disk);
         usleep(5000);
         return true;
       },
       false},
      {"a read at once fails", [](size_t p) { return p != 1; }, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(probe_finds_parallel_reads(positions, c.probe), c.parallel) << c.name;
}

TEST(ReadSchedule, OtherDisksReadEverythingOnceWaitingAllowedCostliestFirst) {
  ReadSetting setting("1", SpinningDisks::as_reported);
  const std::vector<ReadItem> items = mixed_items();
  std::vector<Call> calls;
  ReadSchedule(kDevices).run(items, calls_of(
                                        [&](size_t i, ReadMode mode) {
                                          calls.push_back({i, mode});
                                          return true;
                                        },
                                        [](size_t, int64_t) -> int64_t {
                                          ADD_FAILURE() << "a fetch although nothing waited";
                                          return 0;
                                        }));
  std::vector<size_t> order;
  for (const Call& call : calls) {
    EXPECT_EQ(call.mode, ReadMode::may_wait);
    order.push_back(call.item);
  }
  // Costs 0, 100, 200 by position modulo 3; equal costs keep their positions' order.
  EXPECT_EQ(order, (std::vector<size_t>{2, 5, 8, 1, 4, 7, 0, 3, 6, 9}));
}

// Drops the file's pages from `from` to the end out of the page cache (clean pages only, so it
// is written back first).
void drop_cached(const std::string& path, off_t from) {
  int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0) << path;
  fsync(fd);
  posix_fadvise(fd, from, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

// Cache-only reads may stop short wherever the cached pages end, or find nothing cached; either
// way every file must be read whole, by the worker or after its disk's fetch, on disks read in
// turn or at once, and get the digest of its own bytes, for small runs, lone files, leaders and
// their followers alike; the report is the same byte for byte as with every page cached.
TEST(ReadSchedule, FilesOutOfThePageCacheAreReadWholeOnSpinningDisks) {
  TempDir dir;
  std::mt19937 random(11);
  auto bytes = [&](size_t size) {
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(random());
    return data;
  };
  std::map<std::string, size_t> expected;  // digest -> members
  int file = 0;
  for (size_t size : {size_t{40000}, size_t{65536}, size_t{200000}, size_t{(1 << 20) + 40000}}) {
    const std::string content = bytes(size);
    std::string twin = content;
    twin[size / 2] = static_cast<char>(twin[size / 2] ^ 1);
    expected[sha256_hex(content)] = 3;
    for (const std::string* written :
         std::initializer_list<const std::string*>{&content, &content, &twin, &content}) {
      std::string path = dir.write("f" + std::to_string(file), *written);
      drop_cached(path, file % 3 == 0 ? 0 : static_cast<off_t>(size / 2));
      ++file;
    }
  }
  auto drop_all = [&] {
    for (int f = 0; f < file; ++f) drop_cached(dir / ("f" + std::to_string(f)), 0);
  };
  std::vector<std::string> reports;  // the whole report, read each way
  for (auto [threads, disks] :
       {std::pair{"1", SpinningDisks::all}, std::pair{"4", SpinningDisks::all},
        std::pair{"4", SpinningDisks::all_serving_parallel_reads}}) {
    ReadSetting setting(threads, disks);
    std::vector<std::string> errors;
    scan(g_files, dir.path(), 1, errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    Groups groups = digest_groups(g_files, 1);
    std::map<std::string, size_t> found;
    for (size_t g = 0; g < groups.count(); ++g)
      found[digest_hex(g_files.files[groups.members[groups.starts[g]]].digest)] =
          groups.starts[g + 1] - groups.starts[g];
    EXPECT_EQ(found, expected) << threads << " threads, disks " << static_cast<int>(disks);
    for (const FileEntry& entry : g_files.files)
      EXPECT_EQ(entry.state, HashState::hashed) << entry.path;
    drop_all();
    reports.push_back(logic_run({dir.path()}).text);
    drop_all();
  }
  const std::string cached_report = logic_run({dir.path()}).text;
  for (const std::string& report : reports) EXPECT_EQ(report, cached_report);
}

}  // namespace
