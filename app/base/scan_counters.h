// What a run has done so far, for the progress line and the window's status: files found, the
// bytes it expects to read, the bytes read (for digests and for comparisons alike), and the copies
// a deletion removed.
#pragma once

#include <cstdint>

struct ScanProgress {
  uint64_t files_found = 0;
  uint64_t bytes_expected = 0;
  uint64_t bytes_read = 0;
  uint64_t files_removed = 0;
};

// The stages count as they go; each call is one relaxed atomic add, whether or not a line is
// shown.
void count_file_found();
void expect_bytes(uint64_t bytes);
void count_bytes_read(uint64_t bytes);
void count_file_removed();

// The counts so far; another thread may be counting meanwhile.
ScanProgress scan_progress();

// Sets every count to 0; each scan starts with it, and so does the window's deletion.
void scan_counters_reset();
