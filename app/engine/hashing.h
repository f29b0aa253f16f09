// The hashing stage: SHA-256 of the records whose size collides with another record's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/engine/file_table.h"

// Hashes the file at `path`, which the walk recorded as `id` with `size` bytes. Returns true
// with the digest in `out`; false with `error` (an errno value or kHashFileChanged) when the
// file cannot be opened or read whole, or is no longer that file with that size.
bool hash_file(const char* path, FileId id, int64_t size, Digest& out, int& error);

// Sets the digest (or the failure) of every listed record and touches nothing else, so the
// records may be hashed in any order.
void hash_records(FileTable& table, const std::vector<uint32_t>& indices);

// The reason shown for a failed record.
std::string hash_error_text(int error);
