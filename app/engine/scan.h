// The scan: walk, one record per file, size runs, hashing, and each run ordered by digest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/cache/digest_cache.h"
#include "app/engine/file_table.h"

// Empties the table and fills it from `dir`; hashes every size collision of at least
// `min_size` bytes. Each directory or entry the walk could not scan, then each file that could
// not be hashed, adds one line to `errors`. A stop request (run_stop.h) ends it soon, with a
// table that stands for nothing. With a `cache`, files it vouches for are not read, and what is
// read goes into it (see cached_digests.h), unless the scan was stopped.
void scan(FileTable& table, const std::string& dir, int64_t min_size,
          std::vector<std::string>& errors, DigestCache* cache = nullptr);
