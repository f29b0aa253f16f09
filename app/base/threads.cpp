#include "app/base/threads.h"

#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "app/base/out_of_memory.h"

namespace {

struct WorkPool {
  size_t count;
  const std::function<void(size_t)>* body;
  std::atomic<size_t> next{0};
  std::mutex mu;
  std::vector<std::thread> lent;  // threads started for bodies that wait
};

thread_local WorkPool* t_pool = nullptr;

void work(WorkPool& pool) {
  WorkPool* outer = t_pool;
  t_pool = &pool;
  for (size_t i; (i = pool.next.fetch_add(1, std::memory_order_relaxed)) < pool.count;)
    (*pool.body)(i);
  t_pool = outer;
}

}  // namespace

int thread_count() {
  constexpr long kMostThreads = 256;
  if (const char* text = std::getenv("TWINSIFT_THREADS")) {
    char* end = nullptr;
    long wanted = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && wanted > 0)
      return static_cast<int>(wanted < kMostThreads ? wanted : kMostThreads);
  }
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) return CPU_COUNT(&cpus);
  unsigned cores = std::thread::hardware_concurrency();
  return cores ? static_cast<int>(cores) : 1;
}

bool start_thread(std::thread& thread, std::function<void()> body) {
  try {
    thread = std::thread([body = std::move(body)] {
      try {
        body();
      } catch (const std::bad_alloc&) {
        exit_out_of_memory();
      }
    });
    return true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;  // as without threads: the caller goes on with those it has
  }
}

void parallel_for(size_t count, int threads, const std::function<void(size_t)>& body) {
  WorkPool pool;
  pool.count = count;
  pool.body = &body;
  size_t helpers = threads > 1 ? std::min<size_t>(static_cast<size_t>(threads), count) : 1;
  std::vector<std::thread> workers;
  for (size_t t = 1; t < helpers; ++t) {
    std::thread worker;
    if (!start_thread(worker, [&pool] { work(pool); })) break;
    workers.push_back(std::move(worker));
  }
  // The other threads share the pool and cannot be left running, so a failure here ends the run
  // as it would on them.
  try {
    work(pool);
  } catch (const std::bad_alloc&) {
    exit_out_of_memory();
  }
  for (std::thread& thread : workers) thread.join();
  // A lent thread may lend another while it runs, so join until none is left.
  for (;;) {
    std::vector<std::thread> lent;
    {
      std::lock_guard<std::mutex> lock(pool.mu);
      lent.swap(pool.lent);
    }
    if (lent.empty()) break;
    for (std::thread& thread : lent) thread.join();
  }
}

void parallel_for_lend_thread() {
  WorkPool* pool = t_pool;
  if (!pool || pool->next.load(std::memory_order_relaxed) >= pool->count) return;
  std::thread lent;
  if (!start_thread(lent, [pool] { work(*pool); })) return;
  std::lock_guard<std::mutex> lock(pool->mu);
  pool->lent.push_back(std::move(lent));
}
