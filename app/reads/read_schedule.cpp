#include "app/reads/read_schedule.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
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
  if (private_descriptor_tables()) unshare(CLONE_FILES);
}

}  // namespace

void set_spinning_disks(SpinningDisks which) { g_spinning_disks.store(which); }

ReadSchedule::ReadSchedule(const std::vector<uint64_t>& devices)
    : threads_(thread_count()), spinning_(devices.size()) {
  const bool all = g_spinning_disks.load() == SpinningDisks::all;
  for (size_t d = 0; d < devices.size(); ++d) spinning_[d] = all || device_is_rotational(devices[d]);
}

void ReadSchedule::run(const std::vector<ReadItem>& items, const std::function<bool(size_t, ReadMode)>& task) const {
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
  parallel_for(disks.size(), threads_, [&](size_t d) {
    own_descriptor_table(caller);
    for (size_t i : *disks[d]) task(i, ReadMode::may_wait);
  });
}
