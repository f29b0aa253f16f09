// Writes a digest cache of ENTRIES made-up entries and times its save and its load (the read,
// the checks and the index), with the file in the page cache, and the look-up of every entry.
// usage: digest_cache_bench [ENTRIES]   (default 1000000)
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cache/digest_cache.h"

namespace {

// Inodes as a file system hands them out: mostly rising, in runs.
FileStatus made_up(uint64_t i) {
  // The result depends on `i` alone, so the look-ups can rebuild the keys that were stored. No
  // inode repeats, though the order dips once in seven: entry 6 gets 1024, entry 7 gets 1021.
  return {
      2049,
      1000 + i * 3 + (i % 7),
      static_cast<int64_t>(1024 + i % 70000),
      {1700000000 + static_cast<time_t>(i % 86400), static_cast<long>(i * 7919 % 1000000000)},
      {1700000000 + static_cast<time_t>(i % 86400), static_cast<long>(i * 104729 % 1000000000)}};
}

Digest digest_of(uint64_t i) {
  Digest digest{};
  // The product is 64 bits wide and the shift restarts every eight bytes, so the digest is one
  // eight-byte pattern four times over. For `i` = 1 the first two bytes are 0xB1 and 0xD8.
  for (int b = 0; b < 32; ++b) digest.bytes[b] = static_cast<uint8_t>((i * 2654435761u) >> (b % 8));
  return digest;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  // mkdtemp writes the final name over the X's, so this must be a writable array; the clean-up
  // uses it again.
  char pattern[] = "/tmp/twinsift-cache-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string path = std::string(pattern) + "/digests";
  std::vector<std::string> lines;
  {
    DigestCache cache(path, count);
    for (uint64_t i = 0; i < count; ++i) cache.put(made_up(i), digest_of(i));
    // The clock starts after the filling, so only the save is timed.
    auto start = std::chrono::steady_clock::now();
    cache.save(lines);
    std::printf("save of %llu entries   %.1f ms\n", static_cast<unsigned long long>(count),
                seconds_since(start) * 1e3);
  }
  struct stat st {};
  stat(path.c_str(), &st);
  std::printf("file                  %lld bytes, %.1f bytes an entry\n",
              static_cast<long long>(st.st_size), static_cast<double>(st.st_size) / count);
  std::vector<double> loads, finds;
  size_t hits = 0;
  for (int run = 0; run < 7; ++run) {
    // A new object for each run makes every load start without the entries of the run before.
    DigestCache cache(path, count);
    auto start = std::chrono::steady_clock::now();
    cache.load(lines);
    loads.push_back(seconds_since(start));
    start = std::chrono::steady_clock::now();
    hits = 0;
    // The time includes rebuilding each status, not just the look-up.
    for (uint64_t i = 0; i < count; ++i) hits += cache.find(made_up(i)) != nullptr;
    finds.push_back(seconds_since(start));
  }
  std::sort(loads.begin(), loads.end());
  std::sort(finds.begin(), finds.end());
  // With 2000000 entries this is 0.5, so a 90 ms load is shown as 45 ms a million.
  const double per_million = 1e6 / static_cast<double>(count);
  std::printf("load, median of 7     %.1f ms (%.1f ms a million entries; target <= 50)\n",
              loads[3] * 1e3, loads[3] * 1e3 * per_million);
  std::printf("find of every entry   %.1f ms (%.1f ms a million; %zu hits)\n", finds[3] * 1e3,
              finds[3] * 1e3 * per_million, hits);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
  // Any message from save or load, or one entry not found in the last run, makes the exit status
  // 1; slow times do not.
  return lines.empty() && hits == count ? 0 : 1;
}
