// The scan: walk, one record per file, size runs, hashing, and each run ordered by digest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/engine/file_table.h"

// A maximal stretch of records with equal size in a table sorted by size: [begin, end).
struct SizeRun {
  uint32_t begin;
  uint32_t end;
};

// Three-way orders: size, then path (byte-wise); digest, then path, with records that could
// not be hashed first. Paths in one table are distinct, so both are total.
int cmp_size(const FileEntry& a, const FileEntry& b);
int cmp_hash(const FileEntry& a, const FileEntry& b);

// Orders the table with cmp_size.
void sort_by_size(FileTable& table);

// Keeps one record per file identity in a table sorted by size: the one whose path is not a
// link, then the smallest path; the others that have no link on their path go to
// other_names. The table stays sorted.
void merge_aliases(FileTable& table);

// The size runs of two or more records whose size is at least `min_size`.
std::vector<SizeRun> colliding_runs(const FileTable& table, int64_t min_size);

// Orders a run with cmp_hash.
void sort_run_by_digest(FileTable& table, SizeRun run);

// Empties the table and fills it from `dir`; hashes every size collision of at least
// `min_size` bytes. Each directory or entry the walk could not scan, then each file that could
// not be hashed, adds one line to `errors`.
void scan(FileTable& table, const std::string& dir, int64_t min_size,
          std::vector<std::string>& errors);
