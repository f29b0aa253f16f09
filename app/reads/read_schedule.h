// Who reads which file when. Reads are spread over the worker threads, the costliest first, so
// that no big file starts last. On a spinning disk parallel reads would cost seeks: there the
// workers first read only what the page cache holds; once they are done, a few fetchers per disk
// ask the disk for the rest in table order without waiting for it, a bounded lead ahead, and the
// workers read and hash each file after it has been asked for, in the same order. So the disk
// sees one ordered stream of requests, many of them at once, while the hashing of what has
// arrived goes on beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/reads/file_reads.h"

// One file to read: its record in the file table (the order a disk's reader takes), the index of
// its device among the table's devices, and what reading it costs, in bytes.
struct ReadItem {
  uint32_t record;
  uint32_t device;
  int64_t cost;
};

// How many threads ask one spinning disk for files at once.
constexpr int kDiskFetchers = 4;

// Which disks count as spinning: each as it reports itself, or every one, so that tests run the
// cache-only reads and the per-disk readers on any machine.
enum class SpinningDisks { as_reported, all };
void set_spinning_disks(SpinningDisks which);

class ReadSchedule {
 public:
  // `devices`: the st_dev values of the table's devices, by index. Asks the system once which
  // of them are spinning disks, and the thread count once.
  explicit ReadSchedule(const std::vector<uint64_t>& devices);

  // Calls task(i, mode) once or twice for every position i of `items`: on the worker threads in
  // the order of falling cost (equal costs in the given order), cache-only for a file on a
  // spinning disk. A task that answers false would have had to wait for the disk; it is called
  // again, with waiting allowed, after fetch(i) has asked the disk for what it reads (fetch
  // returns the bytes asked for). Returns when every task is done.
  void run(const std::vector<ReadItem>& items, const std::function<bool(size_t, ReadMode)>& task,
           const std::function<int64_t(size_t)>& fetch) const;

 private:
  int threads_;
  std::vector<uint8_t> spinning_;  // by device index
};
