#include "app/engine/scan.h"

#include <algorithm>

#include "app/base/fmt.h"
#include "app/base/run_stop.h"
#include "app/base/runs.h"
#include "app/base/scan_counters.h"
#include "app/base/threads.h"
#include "app/engine/cached_digests.h"
#include "app/engine/hashing.h"
#include "app/engine/walk.h"
#include "app/reads/file_reads.h"

namespace {

// A maximal stretch of records with equal size in a table sorted by size: [begin, end).
struct SizeRun {
  uint32_t begin;
  uint32_t end;
};

int cmp_path(const FileEntry& a, const FileEntry& b) { return std::strcmp(a.path, b.path); }
bool path_less(const FileEntry& a, const FileEntry& b) { return cmp_path(a, b) < 0; }

auto same_size(const std::vector<FileEntry>& files) {
  return [&files](size_t a, size_t b) { return files[a].size == files[b].size; };
}

// Among records of one file, the one to keep comes first.
bool alias_order(const FileEntry& a, const FileEntry& b) {
  if (a.device != b.device) return a.device < b.device;
  if (a.inode != b.inode) return a.inode < b.inode;
  if (a.via_link != b.via_link) return !a.via_link;
  return path_less(a, b);
}

void report_failures(const FileTable& table, const std::vector<SizeRun>& runs,
                     std::vector<std::string>& errors) {
  for (SizeRun run : runs)
    for (uint32_t i = run.begin; i < run.end; ++i) {
      const FileEntry& entry = table.files[i];
      if (entry.state == HashState::failed)
        errors.push_back(
            fmt("%s: not hashed: %s", entry.path, read_error_text(hash_failure(entry)).c_str()));
    }
}

// Three-way orders: size, then path (byte-wise); digest, then path, with records that could
// not be hashed first. Paths in one table are distinct, so both are total.
int cmp_size(const FileEntry& a, const FileEntry& b) {
  if (a.size != b.size) return a.size < b.size ? -1 : 1;
  return cmp_path(a, b);
}

int cmp_hash(const FileEntry& a, const FileEntry& b) {
  bool a_hashed = a.state == HashState::hashed, b_hashed = b.state == HashState::hashed;
  if (a_hashed != b_hashed) return a_hashed ? 1 : -1;
  if (a_hashed) {
    int order = std::memcmp(a.digest.bytes, b.digest.bytes, sizeof a.digest.bytes);
    if (order != 0) return order;
  }
  return cmp_path(a, b);
}

void sort_by_size(FileTable& table) {
  std::sort(table.files.begin(), table.files.end(),
            [](const FileEntry& a, const FileEntry& b) { return cmp_size(a, b) < 0; });
}

// Keeps one record per file identity in a table sorted by size: the one whose path is not a
// link, then the smallest path; the others that have no link on their path go to
// other_names. The table stays sorted.
void merge_aliases(FileTable& table) {
  std::vector<FileEntry>& files = table.files;
  size_t kept = 0;
  // One file reached by several paths has one size, so its records share a run. Records are
  // kept in place: a run's kept records land before its end, where no later run looks.
  for_each_run(files.size(), same_size(files), [&](size_t begin, size_t end) {
    if (end - begin == 1) {
      files[kept++] = files[begin];
      return;
    }
    std::sort(files.begin() + begin, files.begin() + end, alias_order);
    size_t run_kept = kept;
    for (size_t i = begin; i < end; ++i) {
      const FileEntry& entry = files[i];
      if (i == begin || entry.device != files[i - 1].device || entry.inode != files[i - 1].inode)
        files[kept++] = entry;
      else if (!entry.via_link)
        table.other_names.push_back({entry.inode, entry.device, entry.path});
    }
    std::sort(files.begin() + run_kept, files.begin() + kept, path_less);
  });
  files.resize(kept);
  std::sort(table.other_names.begin(), table.other_names.end(),
            [](const OtherName& a, const OtherName& b) {
              if (a.device != b.device) return a.device < b.device;
              if (a.inode != b.inode) return a.inode < b.inode;
              return std::strcmp(a.path, b.path) < 0;
            });
}

// The size runs of two or more records whose size is at least `min_size`.
std::vector<SizeRun> colliding_runs(const FileTable& table, int64_t min_size) {
  std::vector<SizeRun> runs;
  const std::vector<FileEntry>& files = table.files;
  for_each_run(files.size(), same_size(files), [&](size_t begin, size_t end) {
    if (end - begin > 1 && files[begin].size >= min_size)
      runs.push_back({static_cast<uint32_t>(begin), static_cast<uint32_t>(end)});
  });
  return runs;
}

void sort_run_by_digest(FileTable& table, SizeRun run) {
  std::sort(table.files.begin() + run.begin, table.files.begin() + run.end,
            [](const FileEntry& a, const FileEntry& b) { return cmp_hash(a, b) < 0; });
}

}  // namespace

void scan(FileTable& table, const std::string& dir, int64_t min_size,
          std::vector<std::string>& errors, DigestCache* cache) {
  file_table_clear(table);
  scan_counters_reset();
  walk(table, dir, errors);
  // A stopped scan shows nothing, so none of its stages is worth finishing.
  if (stop_requested()) return;
  sort_by_size(table);
  merge_aliases(table);
  std::vector<SizeRun> runs = colliding_runs(table, min_size);
  std::vector<uint32_t> to_hash;
  for (SizeRun run : runs)
    for (uint32_t i = run.begin; i < run.end; ++i) to_hash.push_back(i);
  DigestsToKeep to_keep;
  if (cache) to_keep = take_cached_digests(*cache, table, to_hash);
  if (!to_hash.empty()) {
    FileReader reader(dir);
    hash_records(table, reader, to_hash);
  }
  // A stopped scan's digests may be of files it did not finish: none of them is kept.
  if (stop_requested()) return;
  if (cache) keep_new_digests(*cache, table, to_keep);
  // Runs are sorted apart from each other, so on the reading threads' cores.
  parallel_for(runs.size(), thread_count(), [&](size_t r) { sort_run_by_digest(table, runs[r]); });
  report_failures(table, runs, errors);
}
