// Who reads which file when. Reads are spread over the worker threads, the costliest first, so
// that no big file starts last. On a disk that reports itself spinning parallel reads might cost
// seeks: there the workers first read only what the page cache holds. Of the rest, a few fetchers
// per disk ask the disk for the small files in table order without waiting for it, a bounded
// lead ahead, and the workers read and hash each file in the same order: a small one after it
// has been asked for, a large one after the reads before it. So a disk that really spins
// sees one ordered stream of requests, many of them at once, while the hashing of what has
// arrived goes on beside it. A short probe tells whether the disk serves reads without
// seeking, as solid-state and most virtual disks do although many report themselves spinning:
// then the workers read its large files at once instead, costliest first, as on any other disk.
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

// How many threads ask one spinning disk for files at once (fewer under a low descriptor limit).
constexpr int kDiskFetchers = 4;

// Which disks count as spinning: each as it reports itself and as its probe finds, or every one,
// with the probe's answer given (one stream per disk, or reads at once), so that tests run the
// cache-only reads and each way of reading the rest on any machine.
enum class SpinningDisks { as_reported, all, all_serving_parallel_reads };
void set_spinning_disks(SpinningDisks which);

// What the schedule calls for position i of the items.
struct ReadCalls {
  // Reads what item i needs; false when a cache-only read would have had to wait for the disk.
  std::function<bool(size_t i, ReadMode mode)> task;
  // Asks the disk for what task(i) reads, in requests of at most `piece` bytes, without waiting
  // for it; returns the bytes asked for.
  std::function<int64_t(size_t i, int64_t piece)> fetch;
  // Reads one block of item i's file from the disk past the page cache; false when it cannot.
  // Called only by the probe.
  std::function<bool(size_t i)> probe;
};

// The probe of a disk that reports itself spinning, over at least 2 * kProbeReads positions of
// files spread over the disk: probe(p) reads a block of p's file past the page cache. True when
// the disk serves such reads without seeking, or much faster at once than one after another;
// false when it does neither or a read fails.
constexpr int kProbeReads = 8;
bool probe_finds_parallel_reads(const std::vector<size_t>& positions,
                                const std::function<bool(size_t)>& probe);

class ReadSchedule {
 public:
  // `devices`: the st_dev values of the table's devices, by index. Asks the system once which
  // of them are spinning disks, and the thread count and the free descriptors once.
  explicit ReadSchedule(const std::vector<uint64_t>& devices);

  // Calls task(i, mode) once or twice for every position i of `items`: on the worker threads in
  // the order of falling cost (equal costs in the given order), cache-only for a file on a
  // spinning disk. A task that answers false would have had to wait for the disk; it is called
  // again, with waiting allowed: in table order, after fetch(i) has asked the disk for what it
  // reads when it reads a small file, else after the reads before it; or, when it reads more
  // than a small file and the disk's probe (made once, in the first run with enough waiting
  // reads) found it serving parallel reads, at once in the order of falling cost. Returns when
  // every task is done.
  void run(const std::vector<ReadItem>& items, const ReadCalls& calls);

 private:
  bool serves_parallel_reads(uint32_t device, const std::vector<size_t>& positions,
                             const ReadCalls& calls);

  int threads_;
  int fetchers_;                        // per spinning disk
  std::vector<uint8_t> spinning_;       // by device index
  std::vector<int64_t> request_bytes_;  // by device index, for the spinning ones
  enum Probe : uint8_t { kNotProbed, kInTurn, kParallel };
  std::vector<Probe> probed_;  // by device index, for the spinning ones
};
