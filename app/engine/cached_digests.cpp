#include "app/engine/cached_digests.h"

#include <sys/vfs.h>

#include <algorithm>

#include "app/engine/ctime_proof.h"
#include "app/engine/tree_files.h"

namespace {

// By device index: whether the system keeps that file system's status-change times, told by
// statfs on the directory of one of its files that the tree reaches without a link. A file is on
// its directory's device unless it is a mount point of its own, so a directory on another
// device than the file, or one that does not open, is passed over for the next file, a few times.
std::vector<uint8_t> trusted_devices(const FileTable& table) {
  constexpr int kMostTries = 8;
  std::vector<uint8_t> trusted(table.devices.size(), 0);
  std::vector<int> tries(table.devices.size(), 0);
  for (const FileEntry& entry : table.files) {
    if (entry.via_link || trusted[entry.device] || tries[entry.device] == kMostTries) continue;
    ++tries[entry.device];
    std::string name;
    TreeMiss miss;
    Descriptor dir = open_parent(table.root, entry.path, name, miss);
    struct stat st;
    struct statfs fs;
    if (!dir.valid() || fstat(dir.get(), &st) != 0 || st.st_dev != table.devices[entry.device] ||
        fstatfs(dir.get(), &fs) != 0)
      continue;
    tries[entry.device] = kMostTries;
    trusted[entry.device] = ctime_kept_by_system(fs.f_type);
  }
  return trusted;
}

FileStatus status_of(const FileTable& table, const FileEntry& entry, const struct timespec& ctime) {
  return {table.devices[entry.device],
          entry.inode,
          entry.size,
          {entry.mtime, static_cast<long>(entry.mtime_nsec)},
          ctime};
}

}  // namespace

DigestsToKeep take_cached_digests(DigestCache& cache, FileTable& table,
                                  std::vector<uint32_t>& to_hash) {
  const std::vector<uint8_t> trusted = trusted_devices(table);
  std::vector<uint8_t> wanted(table.files.size(), 0);
  for (uint32_t record : to_hash) wanted[record] = 1;
  // A status that changed within a tick of the walk may change again unseen, under the same
  // time: such a file's bytes are not vouched for by its status.
  const struct timespec limit = ctime_proof_limit(table.walk_start);
  DigestsToKeep kept;
  for (uint32_t i = 0; i < table.files.size(); ++i) {
    FileEntry& entry = table.files[i];
    if (!trusted[entry.device]) continue;
    const FileStatus status = status_of(table, entry, entry.ctime);
    const Digest* digest = cache.find(status);
    if (!wanted[i]) continue;
    if (digest) {
      entry.digest = *digest;
      entry.state = HashState::hashed;
      entry.from_cache = 1;
    } else if (settled_before(status.ctime, limit)) {
      kept.push_back({i, status.ctime});
    }
  }
  std::erase_if(to_hash, [&](uint32_t record) { return table.files[record].from_cache; });
  cache.reserve(kept.size());
  return kept;
}

void keep_new_digests(DigestCache& cache, const FileTable& table, const DigestsToKeep& kept) {
  for (const auto& [record, ctime] : kept) {
    const FileEntry& entry = table.files[record];
    if (entry.state == HashState::hashed) cache.put(status_of(table, entry, ctime), entry.digest);
  }
}
