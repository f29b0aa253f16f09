// What one core hashes from the page cache while the others do the same: every given file is
// hashed by the scan's own reader on a thread of its own, all at once, after one pass that brings
// them into memory. Prints each thread's rate in GB/s (10^9 bytes), the mean and the slowest.
// Usage: hash_files_bench FILE...   (for instance 13 large files of one tree)
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/engine/hashing.h"

namespace {

struct Job {
  RecordedFile file;
  double seconds = 0;
};

bool hash_once(Job& job) {
  Digest digest;
  ReadError error;
  auto start = std::chrono::steady_clock::now();
  bool ok = hash_file(job.file, digest, error);
  job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ok) std::fprintf(stderr, "%s: %s\n", job.file.path, read_error_text(error).c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Job> jobs;
  for (int i = 1; i < argc; ++i) {
    struct stat st;
    if (stat(argv[i], &st) != 0 || !S_ISREG(st.st_mode)) {
      std::fprintf(stderr, "%s: not a regular file\n", argv[i]);
      return 2;
    }
    jobs.push_back({{argv[i],
                     {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
                     st.st_size}});
  }
  if (jobs.empty()) {
    std::fprintf(stderr, "usage: hash_files_bench FILE...\n");
    return 2;
  }
  for (Job& job : jobs)
    if (!hash_once(job)) return 1;
  std::vector<std::thread> threads;
  std::vector<char> ok(jobs.size(), 0);
  for (size_t i = 0; i < jobs.size(); ++i)
    threads.emplace_back([&, i] { ok[i] = hash_once(jobs[i]); });
  for (std::thread& thread : threads) thread.join();
  if (std::count(ok.begin(), ok.end(), 0) > 0) return 1;
  double sum = 0, slowest = 1e30;
  for (const Job& job : jobs) {
    double rate = job.file.size / job.seconds / 1e9;
    std::printf("%.3f GB/s  %s\n", rate, job.file.path);
    sum += rate;
    slowest = std::min(slowest, rate);
  }
  std::printf("%zu threads at once: mean %.3f GB/s, slowest %.3f GB/s\n", jobs.size(),
              sum / jobs.size(), slowest);
  return 0;
}
