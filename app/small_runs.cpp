#include "app/small_runs.h"

#include <utility>
#include <vector>

#include "app/file_reads.h"
#include "app/progress.h"
#include "app/sha256.h"

namespace {

static_assert(kSmallRunBytes <= kDigestChunk, "a small file is read in one piece");

// How many earlier contents with the same key a file is compared with before it is just hashed:
// keys only sample the bytes, so twins that differ elsewhere share one.
constexpr int kMostTries = 4;

// The distinct contents of the run met so far, by key: open addressing over 2^k slots of
// (key, record + 1), 0 marking a free slot. Reused by the thread for run after run.
class ContentIndex {
 public:
  void reset(size_t members) {
    size_t size = 4;
    while (size < 2 * members) size *= 2;
    slots_.assign(size, {0, 0});
  }
  // Calls try_record(record) for each earlier content with `key` until it answers true (and
  // returns that record) or kMostTries were tried; otherwise files `record` under `key`.
  template <typename Try>
  uint32_t find_or_add(uint64_t key, uint32_t record, Try try_record) {
    size_t mask = slots_.size() - 1;
    int tries = 0;
    for (size_t i = key & mask;; i = (i + 1) & mask) {
      auto& [slot_key, slot_record] = slots_[i];
      if (slot_record == 0) {
        slots_[i] = {key, record + 1};
        return record;
      }
      if (slot_key == key && tries < kMostTries) {
        ++tries;
        if (try_record(slot_record - 1)) return slot_record - 1;
      }
    }
  }

 private:
  std::vector<std::pair<uint64_t, uint32_t>> slots_;
};

thread_local ContentIndex t_index;

}  // namespace

bool hash_small_run(FileTable& table, const uint32_t* members, size_t count, bool nowait) {
  uint8_t bytes[kSmallRunBytes + 1];
  t_index.reset(count);
  for (size_t m = 0; m < count; ++m) {
    FileEntry& entry = table.files[members[m]];
    const size_t size = static_cast<size_t>(entry.size);
    int error = 0;
    if (!read_small_file(entry.path, file_id(table, entry), entry.size, nowait, bytes, error)) {
      if (error == kWouldBlock) return false;
      set_hash_failed(entry, error);
      continue;
    }
    g_scan_counters.bytes_hashed.fetch_add(size, std::memory_order_relaxed);
    // An earlier file that cannot be read again proves nothing.
    auto same_as = [&](uint32_t record) {
      const FileEntry& other = table.files[record];
      return file_holds(other.path, file_id(table, other), other.size, bytes, nowait);
    };
    uint32_t equal = t_index.find_or_add(sample_key(bytes, size), members[m], same_as);
    if (equal != members[m]) {
      entry.digest = table.files[equal].digest;
    } else {
      sha256_ctx ctx;
      sha256_init(ctx);
      sha256_update(ctx, bytes, size);
      sha256_final(ctx, entry.digest.bytes);
    }
    entry.state = HashState::hashed;
  }
  return true;
}
