/*
 * Chooses how many threads to use and spreads numbered work over them; the calling thread works
 * too, and joins its helpers before returning.
 */
#include "app/threads.h"

#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

int thread_count() {
  constexpr long kMostThreads = 256;
  if (const char* text = std::getenv("TWINSIFT_THREADS")) {
    char* end = nullptr;
    long wanted = std::strtol(text, &end, 10);
    // The whole text must be a positive number: "8x" and "0" are ignored, "1000" becomes 256.
    if (end != text && *end == '\0' && wanted > 0) return static_cast<int>(wanted < kMostThreads ? wanted : kMostThreads);
  }
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) return CPU_COUNT(&cpus);
  unsigned cores = std::thread::hardware_concurrency();
  return cores ? static_cast<int>(cores) : 1;
}

void parallel_for(size_t count, int threads, const std::function<void(size_t)>& body) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) body(i);
  };
  // With 8 threads and 3 items, two threads are started and the caller is the third.
  size_t helpers = threads > 1 ? std::min<size_t>(static_cast<size_t>(threads), count) : 1;
  std::vector<std::thread> pool;
  for (size_t t = 1; t < helpers; ++t) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();
}
