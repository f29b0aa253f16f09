// The progress line of a long scan: files found, bytes hashed of the total, rate. It is drawn
// only on a terminal's standard error and never reaches the report, the JSON or a pipe.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct ScanCounters {
  std::atomic<uint64_t> files_found{0};
  std::atomic<uint64_t> bytes_to_hash{0};
  std::atomic<uint64_t> bytes_hashed{0};
};

// The stages count into this; it costs a few relaxed atomic adds whether or not a line is shown.
extern ScanCounters g_scan_counters;

// While it lives, redraws the line a few times a second once the scan has taken longer than a
// moment; the destructor clears the line, so the report that follows starts on a clean line.
class ProgressLine {
 public:
  ProgressLine();
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

 private:
  void run();
  std::mutex mu_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool drawn_ = false;
  std::thread thread_;
};
