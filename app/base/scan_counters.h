// What a scan has done so far, for the progress line: files found, the bytes it expects to read,
// and the bytes read, for digests and for comparisons alike.
#pragma once

#include <cstdint>

struct ScanProgress {
  uint64_t files_found = 0;
  uint64_t bytes_expected = 0;
  uint64_t bytes_read = 0;
};

// The stages count as they go; each call is one relaxed atomic add, whether or not a line is
// shown.
void count_file_found();
void expect_bytes(uint64_t bytes);
void count_bytes_read(uint64_t bytes);

// The counts so far; another thread may be counting meanwhile.
ScanProgress scan_progress();

// Sets every count to 0; each scan starts with it.
void scan_counters_reset();
