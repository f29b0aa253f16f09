// The reads of the hashing stage: a file's digest, the key over its ends, and a byte-for-byte
// compare of two files, each checking that the file is still the one the walk recorded. Once a
// stop is requested (run_stop.h), each of them fails at its next chunk with ECANCELED.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/base/sha256.h"
#include "app/reads/recorded_file.h"

// May a read wait for the disk? A cache-only read that would have to fails at once with
// ReadError::Kind::would_block instead, so the caller can leave the file to a reader that may wait.
enum class ReadMode : uint8_t { may_wait, cache_only };

// How much of each end FileReader::ends_key looks at: enough for files that differ early or
// late, and little enough that the key costs next to nothing.
constexpr int64_t kEndBytes = 64;

// Hashes are read in chunks of this size, so the state after any multiple of it is whole blocks.
constexpr int64_t kDigestChunk = 65536;

// Receives the hash state each time the bytes hashed reach a multiple of `interval` (itself a
// multiple of kDigestChunk) before the end, so that the hash of a file whose bytes equal these
// up to there can start from it instead of from the first byte.
struct DigestTap {
  int64_t interval;
  std::function<void(const sha256_ctx&)> publish;
};

// The outcome of a compare of two files.
struct Comparison {
  enum class Outcome { same, differ, failed };
  Outcome outcome;
  int64_t differs_at =
      0;            // with differ: the first compared piece that differs, a multiple of 32 KiB
  ReadError error;  // with failed: why either file could not be read
};

// The reads of one scan. It holds the scanned directory open: files whose paths begin with that
// directory and "/" (as the walk makes them) are opened relative to the handle, so that the
// system's lookup of each starts there instead of at the first component; for small files the
// lookup costs as much as a tenth of the scan, and paths longer than the system resolves in one
// call open too. Made where the scan starts, before the reading threads, and ended after they
// stop. A reader made without a directory opens every path as it is. An open that runs short of
// descriptors waits until another reader gives one back (see descriptors.h).
class FileReader {
 public:
  FileReader() = default;
  explicit FileReader(const std::string& dir);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // The digest of the file's bytes; false with `error` when it cannot be opened or read whole or
  // is no longer the recorded file.
  bool digest(const RecordedFile& file, ReadMode mode, Digest& out, ReadError& error) const;

  // The same, from `ctx`: the state after the first ctx.total bytes, a multiple of kDigestChunk,
  // which the caller knows to equal this file's. `tap` may be null.
  bool continue_digest(const RecordedFile& file, ReadMode mode, sha256_ctx ctx,
                       const DigestTap* tap, Digest& out, ReadError& error) const;

  // Reads a file of at most kDigestChunk bytes whole into `bytes`, which has room for one byte
  // more, and checks that it holds no more; false with `error` as for digest.
  bool read_small(const RecordedFile& file, ReadMode mode, uint8_t* bytes, ReadError& error) const;

  // True when the file holds exactly the file.size bytes of `bytes`; false when it differs or
  // cannot be read whole.
  bool holds(const RecordedFile& file, const uint8_t* bytes, ReadMode mode) const;

  // A 64-bit key over the first and last kEndBytes (size >= 2 * kEndBytes): equal ends give
  // equal keys, so unequal keys prove two files differ.
  bool ends_key(const RecordedFile& file, ReadMode mode, uint64_t& key, ReadError& error) const;

  // Compares two files of one size from offset `from` to the end, and checks that neither holds
  // more. Fails without waiting when the second file finds no descriptor free.
  Comparison compare(const RecordedFile& a, const RecordedFile& b, int64_t from,
                     ReadMode mode) const;

  // Ask the system to bring the file's bytes (in requests of `piece` bytes, or only the ends
  // ends_key reads) into the page cache, in file order and without waiting for the disk. Return
  // the bytes asked for: none when the file no longer opens as recorded, which its read will then
  // tell.
  int64_t fetch(const RecordedFile& file, int64_t piece) const;
  int64_t fetch_ends(const RecordedFile& file) const;

  // Reads one block from the middle of the file from its disk, past the page cache, and throws
  // it away: what the disk takes for it is the point. False when the file does not open as
  // recorded or its file system reads nothing past the cache.
  bool read_past_cache(const RecordedFile& file) const;

 private:
  // What an open that runs short of descriptors does: waits for one (the caller holds none), or
  // fails at once.
  enum class Shortage : uint8_t { wait, fail };
  int open_recorded(const RecordedFile& file, ReadError& error, Shortage shortage) const;

  int root_fd_ = -1;
  std::string root_prefix_;  // the directory and "/"
};

// Compares the first `size` bytes of two open files from offset `from` and checks that neither
// holds more: what vouches for a pair when neither a digest nor the file times can.
Comparison compare_descriptors(int fd_a, int fd_b, int64_t size, int64_t from = 0,
                               ReadMode mode = ReadMode::may_wait);

// The digest of an open file that should hold `size` bytes; false with `error` when it cannot
// be read whole or holds another number of bytes.
bool digest_descriptor(int fd, int64_t size, Digest& out, ReadError& error);
