// Hashing a run of small same-size files in one go: each file is read once, whole, and only the
// first file of each distinct content is hashed; the others are proven equal to it byte for byte
// and take its digest. A copy thus costs a compare with bytes kept in memory (or a second read of
// the file it equals, when there was no room to keep them) instead of a hash, and no file is
// opened for a look at its ends first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/engine/file_table.h"
#include "app/reads/file_reads.h"

// Files of up to this size are hashed by runs.
constexpr int64_t kSmallRunBytes = 65536;

// Sets the digest (or the failure) of the records members[0 .. count - 1], all of one size of at
// most kSmallRunBytes. False when a cache-only read would have had to wait for the disk; the run
// is then to be hashed again, whole.
bool hash_small_run(FileTable& table, const FileReader& reader, const uint32_t* members,
                    size_t count, ReadMode mode);
