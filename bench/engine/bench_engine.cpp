// Scans a generated tree and prints files per second, bytes per file record and peak memory.
// usage: bench_engine [FILES]   (default 200000; paths of about 60 bytes)
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/engine/file_table.h"
#include "app/engine/groups.h"
#include "app/engine/plan.h"
#include "app/engine/scan.h"
#include "tests/kit/sparse_tree.h"

// The timer covers the scan, the digest grouping and the plan, but neither the making nor the
// removal of the tree.
int main(int argc, char** argv) {
  size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200000;
  // mkdtemp writes the unique name over the X characters in place, so this has to be a writable
  // array.
  char pattern[] = "/tmp/twinsift-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return 1;
  }
  std::string root = pattern;
  bool made = make_sparse_tree(root, count);
  if (made) {
    std::vector<std::string> errors;
    auto start = std::chrono::steady_clock::now();
    scan(g_files, root, 1, errors);
    Plan plan = build_plan(g_files, digest_groups(g_files, 1), KeepPolicy::newest);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Rates and averages divide by the records the scan left in the table, not by the count asked
    // for.
    size_t files = g_files.files.size();
    double path_bytes = 0;
    for (const FileEntry& entry : g_files.files) path_bytes += std::strlen(entry.path) + 1;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("files scanned        %zu (%zu groups, %zu hashing errors)\n", files,
                plan.groups.size(), errors.size());
    std::printf("files per second     %.0f (%.3f s, cold or warm cache as the machine has it)\n",
                files / seconds, seconds);
    std::printf("record size          %zu bytes + %.1f bytes of path\n", sizeof(FileEntry),
                path_bytes / files);
    std::printf("table bytes per file %.1f (capacity and path blocks included)\n",
                static_cast<double>(file_table_bytes(g_files)) / files);
    // Linux gives ru_maxrss in KiB, hence the division; the peak is that of the whole process, so
    // generating the tree counts too.
    std::printf("peak resident        %.1f MiB\n", usage.ru_maxrss / 1024.0);
  } else {
    std::perror("generating the tree");
  }
  std::error_code ec;
  // Runs after failure as well, so a half-made tree goes too; with the error code a failed removal
  // neither throws nor alters the exit status.
  std::filesystem::remove_all(root, ec);
  return made ? 0 : 1;
}
