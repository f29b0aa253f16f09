#include "app/front/progress_line.h"

#include <unistd.h>

#include <chrono>
#include <string>

#include "app/base/fmt.h"
#include "app/base/threads.h"
#include "fileio/write_all.h"

namespace {

constexpr auto kFirstDraw = std::chrono::milliseconds(500);
constexpr auto kRedraw = std::chrono::milliseconds(200);

// The progress line is best effort: a failed write only loses a redraw.
void write_text(const std::string& text) { ov_write_all(STDERR_FILENO, text.data(), text.size()); }

std::string gigabytes(uint64_t bytes) { return fmt("%.2f GB", static_cast<double>(bytes) / 1e9); }

}  // namespace

std::string progress_counts(const ScanProgress& progress) {
  return fmt("%llu files found, %s of %s read",
             static_cast<unsigned long long>(progress.files_found),
             gigabytes(progress.bytes_read).c_str(), gigabytes(progress.bytes_expected).c_str());
}

ProgressLine::ProgressLine() {
  // Without a thread of its own there is just no progress line.
  if (isatty(STDERR_FILENO)) start_thread(thread_, [this] { run(); });
}

ProgressLine::~ProgressLine() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  if (drawn_) write_text("\r\033[K");
}

void ProgressLine::run() {
  using clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lock(mu_);
  if (wake_.wait_for(lock, kFirstDraw, [this] { return stop_; })) return;
  // The rate counts from the first redraw that saw bytes read, not from the walk.
  clock::time_point start{};
  uint64_t at_start = 0;
  do {
    const ScanProgress now = scan_progress();
    if (start == clock::time_point{} && now.bytes_read > 0) {
      start = clock::now();
      at_start = now.bytes_read;
    }
    double seconds = start == clock::time_point{}
                         ? 0
                         : std::chrono::duration<double>(clock::now() - start).count();
    double rate = seconds > 0 ? static_cast<double>(now.bytes_read - at_start) / 1e6 / seconds : 0;
    write_text(fmt("\rtwinsift: %s, %.0f MB/s\033[K", progress_counts(now).c_str(), rate));
    drawn_ = true;
  } while (!wake_.wait_for(lock, kRedraw, [this] { return stop_; }));
}
