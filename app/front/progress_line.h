// The progress line of a long scan: files found, bytes read of the total, rate, from the
// scan's counters. It is drawn only on a terminal's standard error and never reaches the
// report, the JSON or a pipe.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "app/base/scan_counters.h"

// The counts as the progress line says them, "N files found, X GB of Y GB read" (MB, kB or
// bytes for a smaller whole), for the window's status line too.
std::string progress_counts(const ScanProgress& progress);

// While it lives, redraws the line a few times a second once the scan has taken longer than a
// moment; the destructor clears the line, so the report that follows starts on a clean line.
// Made around one scan, which starts the counters from 0.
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
