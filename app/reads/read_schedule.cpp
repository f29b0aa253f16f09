#include "app/reads/read_schedule.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/base/descriptors.h"
#include "app/base/threads.h"
#include "app/reads/reader_threads.h"
#include "app/reads/rotational.h"

namespace {

std::atomic<SpinningDisks> g_spinning_disks{SpinningDisks::as_reported};

// How far a disk's fetcher may run ahead of the hashing, in bytes asked for and not yet hashed:
// enough for several large files to be hashed at once while the disk streams, and a small part
// of memory, so that fetched pages are still cached when they are hashed.
int64_t fetch_lead() {
  const int64_t memory = static_cast<int64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  return std::clamp<int64_t>(memory / 16, int64_t{64} << 20, int64_t{1} << 30);
}

// Asking for a small file costs a fetcher an open, a request to the disk and a close, more than
// the disk takes to serve it when many are in flight, so kDiskFetchers ask at once. A larger
// file is not asked for: its worker reads it once the reads before it are done, so that the disk
// streams the files in order instead of switching between them, and the read-ahead of that one
// sequential read fills the disk's largest requests while the worker hashes (pages asked for
// ahead arrive in fewer bytes to a request, which costs a disk that pays for each request more
// than the hashing it would overlap). Small files are fetched on a disk that serves parallel
// reads too, since the fetchers keep more of them in flight than workers reading one each.
constexpr int64_t kSmallFetchBytes = 1 << 20;

// The reads of one spinning disk that would have had to wait, `positions` in table order: the
// fetchers ask for them in turn, and the workers take them in the same order, each once it has
// been asked for or, when large, once every read before it is done. Either side sleeps only when
// it must wait for the other, and is woken only then, since each read is short. Where the system
// gives no fetcher thread, the disk's files are read one after another without being asked for
// first.
void read_disk(const std::vector<ReadItem>& items, const std::vector<size_t>& positions,
               int64_t piece, int threads, int fetcher_count, const ReadCalls& calls) {
  const int64_t lead = fetch_lead();
  std::vector<std::atomic<int>> fetched(positions.size());  // 1 once its read may start
  std::vector<std::atomic<int>> done(positions.size());     // 1 once read
  auto large = [&](size_t k) { return items[positions[k]].cost > kSmallFetchBytes; };
  // A large read waits for the reads since the large one before it, which itself waited for
  // every read before that.
  std::vector<size_t> last_large_before(positions.size());
  for (size_t k = 1; k < positions.size(); ++k)
    last_large_before[k] = large(k - 1) ? k - 1 : last_large_before[k - 1];
  std::vector<int64_t> asked(positions.size());
  std::atomic<size_t> next{0};
  std::atomic<int64_t> outstanding{0};  // bytes asked for and not yet hashed
  std::atomic<int> fetchers_waiting{0};
  std::mutex mu;
  std::condition_variable hashed_more;
  // A fetcher waits for the lead before it takes a position, never after: a small position taken
  // is asked for without waiting for the workers, and a large one waits only for the reads of the
  // positions before it, which the workers (taking positions in order) reach without this
  // fetcher; so a worker waiting for its position cannot hold up the reads that would shorten
  // the lead.
  auto fetch_in_turn = [&] {
    for (;;) {
      if (outstanding.load() >= lead) {
        std::unique_lock<std::mutex> lock(mu);
        fetchers_waiting.fetch_add(1);
        hashed_more.wait(lock, [&] { return outstanding.load() < lead; });
        fetchers_waiting.fetch_sub(1);
      }
      const size_t k = next.fetch_add(1);
      if (k >= positions.size()) return;
      if (large(k)) {
        for (size_t j = last_large_before[k]; j < k; ++j) done[j].wait(0);
      } else {
        asked[k] = calls.fetch(positions[k], piece);
        outstanding.fetch_add(asked[k]);
      }
      fetched[k].store(1);
      fetched[k].notify_all();
    }
  };
  std::vector<std::thread> fetchers(static_cast<size_t>(fetcher_count));
  int started = 0;
  for (std::thread& fetcher : fetchers) started += start_reader(fetcher, fetch_in_turn);
  if (started == 0) {
    for (size_t i : positions) calls.task(i, ReadMode::may_wait);
    return;
  }
  parallel_reads(positions.size(), threads, [&](size_t k) {
    fetched[k].wait(0);
    calls.task(positions[k], ReadMode::may_wait);
    done[k].store(1);
    done[k].notify_all();
    outstanding.fetch_sub(asked[k]);
    if (fetchers_waiting.load() > 0) {
      std::lock_guard<std::mutex> lock(mu);
      hashed_more.notify_all();
    }
  });
  for (std::thread& fetcher : fetchers)
    if (fetcher.joinable()) fetcher.join();
}

// The probe of a disk that reports itself spinning reads kProbeReads blocks one after another,
// then as many others at once, from files spread over the disk's waiting reads. A platter turns
// at most 15,000 times a minute, so a disk that spins waits half a turn, 2 ms, for a read it
// has to seek for, and more for the seek: a disk that serves the reads one after another in
// under kSeekFree each on average does not seek. A slower disk that serves reads at once in
// less than 1 / kParallelGain of the time (network and busy virtual disks) gains from parallel
// reads too, where a queue of reads gains a disk that spins less than twice, by serving them in
// the order of the platter. The blocks are read past the page cache, so pages cached or on
// their way do not count, and are few: the probe costs a disk that spins about a tenth of a
// second.
constexpr std::chrono::microseconds kSeekFree{1000};
constexpr int kParallelGain = 3;

}  // namespace

bool probe_finds_parallel_reads(const std::vector<size_t>& positions,
                                const std::function<bool(size_t)>& probe) {
  using Clock = std::chrono::steady_clock;
  auto at = [&](int j) {
    return positions[static_cast<size_t>(j) * positions.size() / (2 * kProbeReads)];
  };
  const Clock::time_point start = Clock::now();
  for (int j = 0; j < 2 * kProbeReads; j += 2)
    if (!probe(at(j))) return false;
  const Clock::duration one_after_another = Clock::now() - start;

  // The readers wait for the start running rather than asleep, and each notes when its read is
  // done, since waking a thread or ending it can take longer than the read it makes.
  std::atomic<int> ready{0}, failed{0};
  std::atomic<bool> go{false};
  std::atomic<Clock::rep> last_done{0};  // since the start
  Clock::time_point at_once_start;
  std::vector<std::thread> readers(kProbeReads);
  int started = 0;
  for (int r = 0; r < kProbeReads; ++r) {
    started += start_thread(readers[r], [&, r] {
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      if (!probe(at(2 * r + 1))) failed.fetch_add(1);
      const Clock::rep done = (Clock::now() - at_once_start).count();
      for (Clock::rep seen = last_done.load();
           seen < done && !last_done.compare_exchange_weak(seen, done);) {
      }
    });
  }
  while (ready.load() < started) std::this_thread::yield();
  at_once_start = Clock::now();
  go.store(true);
  for (std::thread& reader : readers)
    if (reader.joinable()) reader.join();
  const Clock::duration at_once(last_done.load());
  if (started < kProbeReads || failed.load() > 0) return false;
  return one_after_another < kProbeReads * kSeekFree || at_once * kParallelGain < one_after_another;
}

void set_spinning_disks(SpinningDisks which) { g_spinning_disks.store(which); }

ReadSchedule::ReadSchedule(const std::vector<uint64_t>& devices)
    : spinning_(devices.size()),
      request_bytes_(devices.size()),
      probed_(devices.size(), kNotProbed) {
  // A worker holds up to two files open at once (a compare) and a fetcher one; one descriptor is
  // left free. Under a low limit there are fewer of both, down to one each.
  const int wanted = thread_count();
  const int free = free_descriptors(2 * wanted + kDiskFetchers + 1);
  threads_ = std::clamp((free - 1) / 2, 1, wanted);
  fetchers_ = std::clamp(free - 1 - 2 * threads_, 1, kDiskFetchers);
  const bool all = g_spinning_disks.load() != SpinningDisks::as_reported;
  for (size_t d = 0; d < devices.size(); ++d) {
    spinning_[d] = all || device_is_rotational(devices[d]);
    if (spinning_[d]) request_bytes_[d] = device_request_bytes(devices[d]);
  }
}

// Asks the probe once per disk, when it has enough waiting reads for its files to spread over the
// disk; with fewer, the disk is read in table order, which costs it little either way.
bool ReadSchedule::serves_parallel_reads(uint32_t device, const std::vector<size_t>& positions,
                                         const ReadCalls& calls) {
  switch (g_spinning_disks.load()) {
    case SpinningDisks::all: return false;
    case SpinningDisks::all_serving_parallel_reads: return true;
    case SpinningDisks::as_reported: break;
  }
  if (probed_[device] == kNotProbed && positions.size() >= 2 * kProbeReads)
    probed_[device] = probe_finds_parallel_reads(positions, calls.probe) ? kParallel : kInTurn;
  return probed_[device] == kParallel;
}

void ReadSchedule::run(const std::vector<ReadItem>& items, const ReadCalls& calls) {
  auto costlier = [&](size_t a, size_t b) {
    return items[a].cost > items[b].cost || (items[a].cost == items[b].cost && a < b);
  };
  std::vector<size_t> order(items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), costlier);

  std::mutex mu;
  std::vector<std::vector<size_t>> waiting(spinning_.size());
  parallel_reads(order.size(), threads_, [&](size_t k) {
    const size_t i = order[k];
    const uint32_t device = items[i].device;
    if (calls.task(i, spinning_[device] ? ReadMode::cache_only : ReadMode::may_wait)) return;
    std::lock_guard<std::mutex> lock(mu);
    waiting[device].push_back(i);
  });
  std::vector<size_t> at_once;
  std::vector<uint32_t> fetched;
  for (uint32_t d = 0; d < waiting.size(); ++d) {
    std::vector<size_t>& positions = waiting[d];
    if (positions.empty()) continue;
    std::sort(positions.begin(), positions.end(),
              [&](size_t a, size_t b) { return items[a].record < items[b].record; });
    if (serves_parallel_reads(d, positions, calls)) {
      auto large = std::stable_partition(positions.begin(), positions.end(), [&](size_t i) {
        return items[i].cost <= kSmallFetchBytes;
      });
      at_once.insert(at_once.end(), large, positions.end());
      positions.erase(large, positions.end());
    }
    if (!positions.empty()) fetched.push_back(d);
  }
  std::sort(at_once.begin(), at_once.end(), costlier);
  // The disks are read at once, each by its own workers.
  parallel_reads(fetched.size() + 1, threads_, [&](size_t s) {
    if (s < fetched.size()) {
      read_disk(items, waiting[fetched[s]], request_bytes_[fetched[s]], threads_, fetchers_, calls);
      return;
    }
    parallel_reads(at_once.size(), threads_,
                   [&](size_t k) { calls.task(at_once[k], ReadMode::may_wait); });
  });
}
