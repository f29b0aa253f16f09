#include "app/reads/read_schedule.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/base/threads.h"
#include "app/reads/rotational.h"

namespace {

std::atomic<SpinningDisks> g_spinning_disks{SpinningDisks::as_reported};

thread_local bool t_own_descriptors = false;

// Every read opens and closes a file, and in a descriptor table shared by all threads each open
// and close takes the table's one lock: on many cores the workers then spend more time waiting
// for it than reading. A worker thread therefore reads through a private copy of the table,
// made before its first read (the reader's directory handle, opened before the workers start,
// is in the copy). The thread that runs the schedule keeps the process's table, which the rest
// of the program shares. Where the system refuses the copy, the worker uses the shared table.
void own_descriptor_table(std::thread::id caller) {
  if (t_own_descriptors || std::this_thread::get_id() == caller) return;
  t_own_descriptors = true;
  unshare(CLONE_FILES);
}

// How far a disk's fetcher may run ahead of the hashing, in bytes asked for and not yet hashed:
// enough for several large files to be hashed at once while the disk streams, and a small part
// of memory, so that fetched pages are still cached when they are hashed.
int64_t fetch_lead() {
  const int64_t memory = static_cast<int64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  return std::clamp<int64_t>(memory / 16, int64_t{64} << 20, int64_t{1} << 30);
}

// Asking for a small file costs a fetcher an open, a request to the disk and a close, more than
// the disk takes to serve it when many are in flight, so kDiskFetchers ask at once. A larger
// file is asked for only after the one before it, so that the disk streams the files in order
// instead of switching between them.
constexpr int64_t kSmallFetchBytes = 1 << 20;

// The reads of one spinning disk that would have had to wait, `positions` in table order: the
// fetchers ask for them in turn, and the workers take them in the same order, each once it has
// been asked for. Either side sleeps only when it must wait for the other, and is woken only
// then, since each read is short.
void read_disk(const std::vector<ReadItem>& items, const std::vector<size_t>& positions, int threads,
               std::thread::id caller, const std::function<bool(size_t, ReadMode)>& task,
               const std::function<int64_t(size_t)>& fetch) {
  const int64_t lead = fetch_lead();
  std::vector<std::atomic<int>> fetched(positions.size());  // 1 once asked for
  std::vector<int64_t> asked(positions.size());
  std::atomic<size_t> next{0};
  std::atomic<int64_t> outstanding{0};  // bytes asked for and not yet hashed
  std::atomic<int> fetchers_waiting{0};
  std::mutex mu;
  std::condition_variable hashed_more;
  // A fetcher waits for the lead before it takes a position, never after: every position taken
  // is asked for without waiting for the workers, so a worker waiting for its position cannot
  // hold up the reads that would shorten the lead.
  auto fetch_in_turn = [&] {
    own_descriptor_table(caller);
    for (;;) {
      if (outstanding.load() >= lead) {
        std::unique_lock<std::mutex> lock(mu);
        fetchers_waiting.fetch_add(1);
        hashed_more.wait(lock, [&] { return outstanding.load() < lead; });
        fetchers_waiting.fetch_sub(1);
      }
      const size_t k = next.fetch_add(1);
      if (k >= positions.size()) return;
      if (k > 0 && items[positions[k]].cost > kSmallFetchBytes) fetched[k - 1].wait(0);
      asked[k] = fetch(positions[k]);
      outstanding.fetch_add(asked[k]);
      fetched[k].store(1);
      fetched[k].notify_all();
    }
  };
  std::vector<std::thread> fetchers;
  for (int f = 0; f < kDiskFetchers; ++f) fetchers.emplace_back(fetch_in_turn);
  parallel_for(positions.size(), threads, [&](size_t k) {
    own_descriptor_table(caller);
    fetched[k].wait(0);
    task(positions[k], ReadMode::may_wait);
    outstanding.fetch_sub(asked[k]);
    if (fetchers_waiting.load() > 0) {
      std::lock_guard<std::mutex> lock(mu);
      hashed_more.notify_all();
    }
  });
  for (std::thread& fetcher : fetchers) fetcher.join();
}

}  // namespace

void set_spinning_disks(SpinningDisks which) { g_spinning_disks.store(which); }

ReadSchedule::ReadSchedule(const std::vector<uint64_t>& devices)
    : threads_(thread_count()), spinning_(devices.size()) {
  const bool all = g_spinning_disks.load() == SpinningDisks::all;
  for (size_t d = 0; d < devices.size(); ++d) spinning_[d] = all || device_is_rotational(devices[d]);
}

void ReadSchedule::run(const std::vector<ReadItem>& items, const std::function<bool(size_t, ReadMode)>& task,
                       const std::function<int64_t(size_t)>& fetch) const {
  std::vector<size_t> order(items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].cost > items[b].cost; });

  std::mutex mu;
  std::vector<std::vector<size_t>> waiting(spinning_.size());
  const std::thread::id caller = std::this_thread::get_id();
  parallel_for(order.size(), threads_, [&](size_t k) {
    own_descriptor_table(caller);
    const size_t i = order[k];
    const uint32_t device = items[i].device;
    if (task(i, spinning_[device] ? ReadMode::cache_only : ReadMode::may_wait)) return;
    std::lock_guard<std::mutex> lock(mu);
    waiting[device].push_back(i);
  });
  std::vector<std::vector<size_t>*> disks;
  for (std::vector<size_t>& positions : waiting) {
    if (positions.empty()) continue;
    std::sort(positions.begin(), positions.end(),
              [&](size_t a, size_t b) { return items[a].record < items[b].record; });
    disks.push_back(&positions);
  }
  parallel_for(disks.size(), threads_, [&](size_t d) { read_disk(items, *disks[d], threads_, caller, task, fetch); });
}
