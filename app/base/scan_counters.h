// What a scan has done so far, for the progress line: files found, bytes to hash, bytes read
// for hashes and compares.
#pragma once

#include <atomic>
#include <cstdint>

struct ScanCounters {
  std::atomic<uint64_t> files_found{0};
  std::atomic<uint64_t> bytes_to_hash{0};
  std::atomic<uint64_t> bytes_hashed{0};
};

// The stages count into this; it costs a few relaxed atomic adds whether or not a line is shown.
extern ScanCounters g_scan_counters;

// Sets every counter to 0; each scan starts with it.
void scan_counters_reset();
