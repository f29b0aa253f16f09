// Reading and writing the cache's file. A reader checks everything it is told before it uses
// any of it; a writer writes a whole new file that replaces the old one by rename.
#pragma once

#include <time.h>

#include <cstdint>
#include <string>

#include "app/cache/cache_contents.h"

// What was at the cache's path when it was read: whether another run has replaced it since.
struct FileMark {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  struct timespec mtime {};
  struct timespec ctime {};
  bool operator==(const FileMark& other) const;
};

// What is at `path` now.
FileMark mark_at(const std::string& path);

// How a read went.
enum class CacheRead {
  loaded,       // `contents` holds the file's entries, aged to `today`
  replaceable,  // not usable (missing, unreadable, truncated, damaged, of another version):
                // `reason` says why; the file may be written over
  keep_out,     // not usable, and it may be something else than a cache (a link, a special
                // file, another user's, not a cache at all): it must stay as it is
};

// Reads the file at `path` into `contents` (emptied first) and tells what was there in `mark`.
CacheRead read_cache_file(const std::string& path, int64_t today, CacheContents& contents,
                          FileMark& mark, std::string& reason);

// Writes the entries of `contents` that are not gone and were seen within `most_days`, at most
// `most_entries` of them (the most recently seen), as a cache file saved on `today`, to `fd`.
// False with errno set when a write fails.
bool write_cache_file(int fd, const CacheContents& contents, int64_t today, uint32_t most_days,
                      uint64_t most_entries);

// How many entries write_cache_file would write.
uint64_t entries_to_write(const CacheContents& contents, uint32_t most_days, uint64_t most_entries);

// True when the file at `path` may be a cache file this program left behind half written: a
// regular file of ours, empty or beginning like a cache.
bool is_own_leftover(const std::string& path);

// Today as days since the epoch.
int64_t days_since_epoch();
