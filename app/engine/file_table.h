// The process-wide file table: one compact record per regular file a scan found.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/sha256.h"
#include "app/reads/recorded_file.h"

enum class HashState : uint8_t { not_hashed, hashed, failed };

// 72 bytes: the flags, the nanoseconds and the state share one word, and the errno of a failed
// hash or the status-change time of one not yet hashed take the place of the digest.
struct FileEntry {
  const char* path;  // in the table's path arena; valid until the next scan
  int64_t size;
  int64_t mtime;  // seconds since the epoch
  uint64_t inode;
  uint32_t device : 30;      // index into FileTable::devices, which keeps the record small
  uint32_t via_link : 1;     // reached through a link: the name itself or a directory on the way
  uint32_t from_cache : 1;   // the digest came from the digest cache: no byte of it was read
  uint32_t mtime_nsec : 30;  // the nanoseconds of mtime
  HashState state : 2;
  union {
    Digest digest;          // with state hashed
    uint16_t hash_errno;    // with state failed: the errno value, or 0 when the file had changed
    struct timespec ctime;  // with state not_hashed: the status-change time the walk saw
  };
};
static_assert(sizeof(FileEntry) == 72, "a larger record costs the scan's peak memory");

// Paths live back to back in large blocks instead of one heap block each; a stored path never
// moves, so pointers to it stay valid while the table grows.
struct PathArena {
  std::vector<std::unique_ptr<char[]>> blocks;
  size_t room = 0;       // bytes left in the last block
  char* next = nullptr;  // first free byte of the last block
  size_t bytes = 0;      // bytes allocated in all blocks
};

// A further name of a file the table holds once: another hard link, reached without a link.
struct OtherName {
  uint64_t inode;
  uint32_t device;   // as FileEntry::device
  const char* path;  // in the table's path arena
};

struct FileTable {
  std::vector<FileEntry> files;
  // The further names of the files in `files`, by device, inode and path: a deletion of a file
  // removes all its names, or its space is not freed.
  std::vector<OtherName> other_names;
  std::string root;  // the walked directory: every path is root + "/" + names
  // When the walk began, by the clock the system stamps status changes with: a file whose
  // status changed since may no longer hold what the scan read.
  struct timespec walk_start {};
  std::vector<uint64_t> devices;  // the distinct devices seen, in order of appearance
  PathArena paths;
};

// The table every scan, self-test and example run uses.
extern FileTable g_files;

// Forgets every record; the record array keeps its capacity for the next scan.
void file_table_clear(FileTable& table);

// Appends a record for the regular file `path` with the status `st`, not yet hashed.
// `via_link`: the walk reached it through a link.
void file_table_add(FileTable& table, std::string_view path, const struct stat& st, bool via_link);

FileId file_id(const FileTable& table, const FileEntry& entry);

// What the walk recorded of the file, for its reads.
RecordedFile recorded_file(const FileTable& table, const FileEntry& entry);

// Marks the record as not hashed for `error` (changed or system), and tells it back.
void set_hash_failed(FileEntry& entry, const ReadError& error);
ReadError hash_failure(const FileEntry& entry);

// Memory the table holds: record capacity, path blocks and devices.
size_t file_table_bytes(const FileTable& table);
