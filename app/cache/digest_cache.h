// The digest cache: the digests a scan read, kept between runs in one file, so that the next
// scan need not read again what has not changed. A hit needs the file's whole status to the
// nanosecond, its status-change time included, which nobody can set back: a file rewritten
// since is a miss whatever its size and modification time show. An entry may still lie (the
// file edited, or restored from elsewhere), so a deletion confirms the bytes of every file whose
// digest came from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/base/sha256.h"
#include "app/cache/cache_contents.h"
#include "app/cache/cache_file.h"
#include "app/cache/cache_format.h"

// Entries not seen for longer are dropped when the cache is written.
constexpr uint32_t kMostDaysUnseen = 90;

class DigestCache {
 public:
  // The cache kept in the file `path`, of at most `most_entries` entries (the oldest beyond go).
  DigestCache(std::string path, uint64_t most_entries);

  // Reads the file. When it cannot be used, one line in `errors` says why and the cache starts
  // empty; the file is replaced on save, unless it may be something other than a cache. The
  // first use, where neither the file nor its lock exists yet, starts empty without a line.
  void load(std::vector<std::string>& errors);

  // The digest of a file of exactly `status`, or null. A hit counts the entry as seen today; an
  // entry of the same file with another status can never hit again and goes.
  const Digest* find(const FileStatus& status);

  // Keeps `digest` for a file of `status`, in place of what was kept for that file. A file whose
  // size, times or device do not fit an entry is not kept.
  void put(const FileStatus& status, const Digest& digest);

  // Makes room for `more` entries at once, rather than by doubling.
  void reserve(size_t more);

  // Writes the cache back when anything changed: under a lock, merged with what another run
  // wrote since the load, into a new file renamed over the old one, so that runs at once or a
  // run killed on the way leave a whole file. A failure adds one line to `errors` and changes
  // nothing else.
  void save(std::vector<std::string>& errors);

  const std::string& path() const { return path_; }
  size_t entries() const;  // those that would be written

 private:
  bool write_locked(std::string& reason);
  void merge_into(CacheContents& newer) const;
  bool write_replacing(const CacheContents& contents, std::string& reason) const;

  std::string path_;
  uint64_t most_entries_;
  CacheContents contents_;
  FileMark loaded_;          // what was at the path when it was read
  bool replaceable_ = true;  // false when that may be something else than a cache
  bool changed_ = false;
  std::vector<uint32_t> touched_;  // positions changed by this run (repeats allowed)
  int64_t today_;                  // the day ages count from, fixed for the run
};

// For tests: when set, called with the new file's name once it is written, before the rename.
extern void (*g_before_cache_rename)(const char* temporary);
