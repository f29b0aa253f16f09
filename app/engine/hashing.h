// The hashing stage: SHA-256 of the records whose size collides with another record's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/engine/file_table.h"
#include "app/reads/file_reads.h"
#include "app/reads/recorded_file.h"

// Hashes the recorded file on its own, waiting for the disk as needed. Returns true with the
// digest in `out`; false with `error` (changed or system) when the file cannot be opened or
// read whole, or is no longer that file with that size.
bool hash_file(const RecordedFile& file, Digest& out, ReadError& error);

// Sets the digest (or the failure) of every listed record and touches nothing else, so the
// records may be hashed in any order. `reader` is the scan's.
void hash_records(FileTable& table, const FileReader& reader, const std::vector<uint32_t>& indices);
