#include "app/base/out_of_memory.h"

#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Enough for the lines of a few removals with long paths.
constexpr size_t kReserveBytes = 1 << 20;

std::atomic<void*> g_reserve{nullptr};
std::atomic<bool> g_ran_short{false};

// Called by operator new when the allocator has failed: the first time the reserve goes back
// and the allocation is tried again; after that it fails.
void give_up_reserve() {
  void* reserve = g_reserve.exchange(nullptr);
  if (!reserve) throw std::bad_alloc();
  g_ran_short.store(true);
  std::free(reserve);
}

}  // namespace

void reserve_memory() {
  g_reserve.store(std::malloc(kReserveBytes));
  std::set_new_handler(give_up_reserve);
}

bool memory_ran_short() { return g_ran_short.load(std::memory_order_relaxed); }

void stop_if_memory_ran_short() {
  if (memory_ran_short()) throw std::bad_alloc();
}

void report_out_of_memory() {
  // Threads may run out at once: the first one says it, and the others wait for it to end the
  // process.
  static std::atomic<bool> reported{false};
  if (reported.exchange(true)) {
    for (;;) pause();
  }
  iovec line[2] = {{const_cast<char*>(kOutOfMemoryLine), std::strlen(kOutOfMemoryLine)},
                   {const_cast<char*>("\n"), 1}};
  ssize_t ignored = writev(STDERR_FILENO, line, 2);
  (void)ignored;
}

void exit_out_of_memory() {
  report_out_of_memory();
  _exit(kOutOfMemoryStatus);
}
