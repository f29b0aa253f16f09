// The reads of the hashing stage: a file's digest, the key over its ends, and a byte-for-byte
// compare of two files, each checking that the file is still the one the walk recorded.
#pragma once

#include <cstdint>

#include "app/file_table.h"

// With `nowait`, a read that would have to wait for the disk fails at once with error
// kWouldBlock instead, so the caller can leave the file to a reader that may wait.
constexpr int kWouldBlock = -1;

// How much of each end read_ends_key looks at: enough for files that differ early or late, and
// little enough that the key costs next to nothing.
constexpr int64_t kEndBytes = 64;

// The digest of the file's bytes; false with `error` (an errno value, kHashFileChanged or
// kWouldBlock) when it cannot be opened or read whole or is no longer that file with that size.
bool read_file_digest(const char* path, FileId id, int64_t size, bool nowait, Digest& out, int& error);

// A 64-bit key over the first and last kEndBytes (size >= 2 * kEndBytes): equal ends give equal
// keys, so unequal keys prove two files differ.
bool read_ends_key(const char* path, FileId id, int64_t size, bool nowait, uint64_t& key, int& error);

// True when both files hold the same `size` bytes; false when they differ or either cannot be
// read whole (`error` then says why).
bool same_content(const char* path_a, FileId id_a, const char* path_b, FileId id_b, int64_t size, bool nowait,
                  int& error);
