/*
 * Keeps four process-wide counts that threads raise without a lock. Relaxed order is enough
 * because no other data is published through them.
 */
#include "app/base/scan_counters.h"

#include <atomic>

namespace {

std::atomic<uint64_t> g_files_found{0};
std::atomic<uint64_t> g_bytes_expected{0};
std::atomic<uint64_t> g_bytes_read{0};
std::atomic<uint64_t> g_files_removed{0};

}  // namespace

void count_file_found() { g_files_found.fetch_add(1, std::memory_order_relaxed); }
void expect_bytes(uint64_t bytes) { g_bytes_expected.fetch_add(bytes, std::memory_order_relaxed); }
void count_bytes_read(uint64_t bytes) { g_bytes_read.fetch_add(bytes, std::memory_order_relaxed); }
void count_file_removed() { g_files_removed.fetch_add(1, std::memory_order_relaxed); }

// Four separate loads, so the counts may come from slightly different moments.
ScanProgress scan_progress() {
  return {g_files_found.load(std::memory_order_relaxed),
          g_bytes_expected.load(std::memory_order_relaxed),
          g_bytes_read.load(std::memory_order_relaxed),
          g_files_removed.load(std::memory_order_relaxed)};
}

// Four separate stores: an add made meanwhile may survive or be wiped.
void scan_counters_reset() {
  g_files_found = 0;
  g_bytes_expected = 0;
  g_bytes_read = 0;
  g_files_removed = 0;
}
