// The scan's side of the digest cache. Before the hashing, each file of the table that shows
// exactly the status of an entry takes that entry's digest unread; after it, the digests read
// of files whose status had settled before the walk began are kept for the next run. Both only
// on file systems whose status-change times the system keeps itself, where no one can make a
// changed file show its old status.
#pragma once

#include <time.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "app/cache/digest_cache.h"
#include "app/engine/file_table.h"

// What the hashing leaves to keep: records to hash whose status may go into the cache, with the
// status-change time the walk saw (the record's digest takes its place).
using DigestsToKeep = std::vector<std::pair<uint32_t, struct timespec>>;

// Looks up every record on such a file system, which keeps its entry fresh or drops a stale one;
// the records of `to_hash` that hit take the digest, are marked from_cache and leave the list.
DigestsToKeep take_cached_digests(DigestCache& cache, FileTable& table,
                                  std::vector<uint32_t>& to_hash);

// Puts the digest of each record of `kept` that was hashed into the cache.
void keep_new_digests(DigestCache& cache, const FileTable& table, const DigestsToKeep& kept);
