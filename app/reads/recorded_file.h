// What the read layer knows of a file: what the walk recorded, and why a read of it failed.
#pragma once

#include <cstdint>
#include <string>

// A file's identity on this machine: two paths with the same identity are one file.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// A file as the walk recorded it. Every read checks that `path` still opens this file with
// exactly this size, so that a file replaced or resized since the walk is never taken for it.
struct RecordedFile {
  const char* path;
  FileId id;
  int64_t size;
};

// Why a read of a recorded file failed.
struct ReadError {
  enum class Kind : uint8_t {
    none,
    would_block,  // cache-only read: the bytes were not in memory, the disk would have had to wait
    changed,      // no longer the file the walk recorded (another file, another size, fewer or more
                  // bytes)
    system,       // the system refused: `errno_value` says why
  };
  Kind kind = Kind::none;
  int errno_value = 0;

  static ReadError system(int errno_value) { return {Kind::system, errno_value}; }
  static ReadError changed() { return {Kind::changed, 0}; }
  static ReadError would_block() { return {Kind::would_block, 0}; }
};

// The reason shown for a file that could not be hashed.
std::string read_error_text(const ReadError& error);
