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

}  // namespace

std::string progress_counts(const ScanProgress& progress) {
  // Both amounts in the unit of the whole, so that a small tree does not read "0.00 GB of 0.00 GB".
  struct Unit {
    const char* name;
    double size;
  };
  static constexpr Unit kUnits[] = {{"GB", 1e9}, {"MB", 1e6}, {"kB", 1e3}};
  const unsigned long long files = progress.files_found;
  for (const Unit& unit : kUnits)
    if (static_cast<double>(progress.bytes_expected) >= unit.size)
      return fmt("%llu files found, %.2f %s of %.2f %s read", files,
                 static_cast<double>(progress.bytes_read) / unit.size, unit.name,
                 static_cast<double>(progress.bytes_expected) / unit.size, unit.name);
  return fmt("%llu files found, %llu of %llu bytes read", files,
             static_cast<unsigned long long>(progress.bytes_read),
             static_cast<unsigned long long>(progress.bytes_expected));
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
