// The reads of the hashing stage: a file's digest, the key over its ends, and a byte-for-byte
// compare of two files, each checking that the file is still the one the walk recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/base/sha256.h"
#include "app/engine/file_table.h"

// With `nowait`, a read that would have to wait for the disk fails at once with error
// kWouldBlock instead, so the caller can leave the file to a reader that may wait.
constexpr int kWouldBlock = -1;

// How much of each end read_ends_key looks at: enough for files that differ early or late, and
// little enough that the key costs next to nothing.
constexpr int64_t kEndBytes = 64;

// While one lives, files whose paths begin with `dir` + "/" (as the walk makes them) are opened
// relative to a handle on `dir`, so that the system's lookup of each starts there instead of at
// the first component: for small files the lookup costs as much as a tenth of the scan. Made
// before the reading threads start and ended after they stop.
class ReadRoot {
 public:
  explicit ReadRoot(const std::string& dir);
  ~ReadRoot();
  ReadRoot(const ReadRoot&) = delete;
  ReadRoot& operator=(const ReadRoot&) = delete;
};

// Hashes are read in chunks of this size, so the state after any multiple of it is whole blocks.
constexpr int64_t kDigestChunk = 65536;

// Receives the hash state each time the bytes hashed reach a multiple of `interval` (itself a
// multiple of kDigestChunk) before the end, so that the hash of a file whose bytes equal these
// up to there can start from it instead of from the first byte.
struct DigestTap {
  int64_t interval;
  std::function<void(const sha256_ctx&)> publish;
};

// The digest of the file's bytes; false with `error` (an errno value, kHashFileChanged or
// kWouldBlock) when it cannot be opened or read whole or is no longer that file with that size.
bool read_file_digest(const char* path, FileId id, int64_t size, bool nowait, Digest& out, int& error);

// The same, from `ctx`: the state after the first ctx.total bytes, a multiple of kDigestChunk,
// which the caller knows to equal this file's. `tap` may be null.
bool continue_file_digest(const char* path, FileId id, int64_t size, bool nowait, sha256_ctx ctx,
                          const DigestTap* tap, Digest& out, int& error);

// Reads a file of `size` <= kDigestChunk bytes whole into `bytes`, which has room for one byte
// more, and checks that it holds no more; false with `error` as for read_file_digest.
bool read_small_file(const char* path, FileId id, int64_t size, bool nowait, uint8_t* bytes, int& error);

// True when the file holds exactly the `size` bytes of `bytes`; false when it differs or cannot
// be read whole.
bool file_holds(const char* path, FileId id, int64_t size, const uint8_t* bytes, bool nowait);

// A 64-bit key over a sample of `bytes` (all of them when there are few): equal contents give
// equal keys.
uint64_t sample_key(const uint8_t* bytes, size_t size);

// A 64-bit key over the first and last kEndBytes (size >= 2 * kEndBytes): equal ends give equal
// keys, so unequal keys prove two files differ.
bool read_ends_key(const char* path, FileId id, int64_t size, bool nowait, uint64_t& key, int& error);

enum class Comparison { same, differ, failed };

// Compares two files of `size` bytes from offset `from` to the end, and checks that neither
// holds more. With differ, `differs_at` is the offset of the first compared piece that
// differs, a multiple of 32 KiB; with failed, `error` says why either file could not be read.
Comparison compare_files(const char* path_a, FileId id_a, const char* path_b, FileId id_b, int64_t size,
                         int64_t from, bool nowait, int64_t& differs_at, int& error);
