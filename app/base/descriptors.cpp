#include "app/base/descriptors.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// Each thread counts its own descriptors in a slot of its own, so that the opens and closes of
// many threads do not contend for one counter; only a waiting thread adds them up.
struct alignas(64) Slot {
  std::atomic<int> held{0};
  bool in_use = false;  // under g_mu
};

std::mutex g_mu;
std::condition_variable g_changed;
std::deque<Slot> g_slots;       // under g_mu; a slot never moves
unsigned long g_releases = 0;   // under g_mu: descriptors given back while someone waited
std::atomic<int> g_waiting{0};  // threads in a DescriptorWait
// Of g_releases, those the calling thread made: a thread that gives one back while it waits (to
// hold none while it waits) must not take that for another's.
thread_local unsigned long t_own_releases = 0;

// Under g_mu.
void note_change(bool released) {
  if (released) {
    ++g_releases;
    ++t_own_releases;
  }
  g_changed.notify_all();
}

// Lowers a slot's count: by a release, which a waiter tries again after, or by an open that
// failed, after which a waiter only looks again whether anyone still holds one. While threads
// wait, the count falls under their lock together with the release, so that none of them sees
// a descriptor gone without seeing it given back. Otherwise nobody needs waking, unless a thread
// began to wait meanwhile: the fence pairs with the one in DescriptorWait::next, so that such a
// thread either sees the lower count or is woken here.
void count_down(Slot& slot, bool released) {
  if (g_waiting.load() > 0) {
    std::lock_guard<std::mutex> lock(g_mu);
    slot.held.fetch_sub(1, std::memory_order_relaxed);
    note_change(released);
    return;
  }
  slot.held.fetch_sub(1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (g_waiting.load(std::memory_order_relaxed) == 0) return;
  std::lock_guard<std::mutex> lock(g_mu);
  note_change(released);
}

class ThreadSlot {
 public:
  ~ThreadSlot() {
    if (!slot_) return;
    // A thread's descriptors end with it (its own table closes them), so none stays counted.
    std::lock_guard<std::mutex> lock(g_mu);
    slot_->held.store(0, std::memory_order_relaxed);
    slot_->in_use = false;
    note_change(true);
  }

  Slot& get() {
    if (slot_) return *slot_;
    std::lock_guard<std::mutex> lock(g_mu);
    for (Slot& slot : g_slots)
      if (!slot.in_use) slot_ = &slot;
    if (!slot_) slot_ = &g_slots.emplace_back();
    slot_->in_use = true;
    return *slot_;
  }

  Slot* slot() const { return slot_; }

 private:
  Slot* slot_ = nullptr;
};

thread_local ThreadSlot t_slot;

// Under g_mu.
bool others_hold() {
  const Slot* own = t_slot.slot();
  for (const Slot& slot : g_slots)
    if (&slot != own && slot.held.load(std::memory_order_relaxed) > 0) return true;
  return false;
}

}  // namespace

int free_descriptors(int enough) {
  rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return enough;
  int found = 0;
  for (rlim_t fd = 0; fd < limit.rlim_cur && found < enough; ++fd)
    if (fcntl(static_cast<int>(fd), F_GETFD) < 0 && errno == EBADF) ++found;
  return found;
}

bool is_shortage(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

void begin_holding() { t_slot.get().held.fetch_add(1, std::memory_order_relaxed); }

void end_holding_unopened() { count_down(t_slot.get(), false); }

void give_back_descriptor(int fd) {
  close(fd);
  count_down(t_slot.get(), true);
}

void give_back_directory(DIR* handle) {
  closedir(handle);
  count_down(t_slot.get(), true);
}

DescriptorWait::DescriptorWait() {
  g_waiting.fetch_add(1);
  std::lock_guard<std::mutex> lock(g_mu);
  seen_ = g_releases;
  own_seen_ = t_own_releases;
}

DescriptorWait::~DescriptorWait() { g_waiting.fetch_sub(1); }

bool DescriptorWait::next() {
  std::unique_lock<std::mutex> lock(g_mu);
  for (;;) {
    std::atomic_thread_fence(std::memory_order_seq_cst);  // pairs with count_down
    const bool released = g_releases - seen_ != t_own_releases - own_seen_;
    seen_ = g_releases;
    own_seen_ = t_own_releases;
    if (released || others_hold()) {
      idle_tried_ = false;
      if (released) return true;
    } else {
      // A count that fell just before this thread began to wait went down without a release;
      // only a try that fails while nobody holds one proves that none will come back.
      if (idle_tried_) return false;
      idle_tried_ = true;
      return true;
    }
    g_changed.wait(lock);
  }
}
