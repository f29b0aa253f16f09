#include "app/engine/small_runs.h"

#include <cstring>
#include <vector>

#include "app/base/bytes_key.h"
#include "app/base/run_stop.h"
#include "app/base/scan_counters.h"
#include "app/base/sha256.h"
#include "app/reads/file_reads.h"

namespace {

static_assert(kSmallRunBytes <= kDigestChunk, "a small file is read in one piece");

// How many earlier contents with the same key a file is compared with before it is just hashed:
// keys only sample the bytes, so twins that differ elsewhere share one.
constexpr int kMostTries = 4;

// Distinct contents of a run are read into a store of this size while it has room, so that a
// copy is compared with them in memory; later ones are read again from their files instead.
constexpr size_t kKeptBytes = 256 * 1024;
constexpr uint32_t kNotKept = UINT32_MAX;

// A distinct content of the run: its record, and where its bytes are kept (or kNotKept).
struct Content {
  uint32_t record;
  uint32_t kept_at;
};

// A key over a sample of `bytes` (all of them when there are few): equal contents give equal
// keys.
uint64_t sample_key(const uint8_t* bytes, size_t size) {
  constexpr size_t kPiece = 64;
  if (size <= 3 * kPiece) return bytes_key(bytes, size);
  uint64_t key = bytes_key(bytes, kPiece);
  key = bytes_key(bytes + size / 2, kPiece, key);
  return bytes_key(bytes + size - kPiece, kPiece, key);
}

// The distinct contents of the run met so far, by key: open addressing over 2^k slots, a slot
// with record kFree being free. Reused by the thread for run after run.
class ContentIndex {
 public:
  void reset(size_t members) {
    size_t size = 4;
    while (size < 2 * members) size *= 2;
    slots_.assign(size, {0, {kFree, kNotKept}});
  }
  // Calls is_equal(content) for each earlier content with `key` until it answers true (and
  // returns that content) or kMostTries were tried; otherwise files `added` under `key` and
  // returns it.
  template <typename Equal>
  Content find_or_add(uint64_t key, Content added, Equal is_equal) {
    size_t mask = slots_.size() - 1;
    int tries = 0;
    for (size_t i = key & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.content.record == kFree) {
        slot = {key, added};
        return added;
      }
      if (slot.key == key && tries < kMostTries) {
        ++tries;
        if (is_equal(slot.content)) return slot.content;
      }
    }
  }

 private:
  static constexpr uint32_t kFree = UINT32_MAX;
  struct Slot {
    uint64_t key;
    Content content;
  };
  std::vector<Slot> slots_;
};

thread_local ContentIndex t_index;
thread_local std::vector<uint8_t> t_kept;

}  // namespace

bool hash_small_run(FileTable& table, const FileReader& reader, const uint32_t* members,
                    size_t count, ReadMode mode) {
  uint8_t scratch[kSmallRunBytes + 1];
  if (t_kept.empty()) t_kept.resize(kKeptBytes);
  t_index.reset(count);
  size_t kept = 0;  // bytes of the store in use
  for (size_t m = 0; m < count && !stop_requested(); ++m) {
    FileEntry& entry = table.files[members[m]];
    const size_t size = static_cast<size_t>(entry.size);
    // The read asks for one byte more than the size, so the room must hold that too.
    const bool keep = kept + size + 1 <= kKeptBytes;
    uint8_t* bytes = keep ? t_kept.data() + kept : scratch;
    ReadError error;
    if (!reader.read_small(recorded_file(table, entry), mode, bytes, error)) {
      if (error.kind == ReadError::Kind::would_block) return false;
      set_hash_failed(entry, error);
      continue;
    }
    count_bytes_read(size);
    // An earlier file that cannot be read again proves nothing.
    auto is_equal = [&](Content earlier) {
      if (earlier.kept_at != kNotKept)
        return std::memcmp(bytes, t_kept.data() + earlier.kept_at, size) == 0;
      return reader.holds(recorded_file(table, table.files[earlier.record]), bytes, mode);
    };
    Content self{members[m], keep ? static_cast<uint32_t>(kept) : kNotKept};
    Content equal = t_index.find_or_add(sample_key(bytes, size), self, is_equal);
    if (equal.record != self.record) {
      entry.digest = table.files[equal.record].digest;
    } else {
      sha256_ctx ctx;
      sha256_init(ctx);
      sha256_update(ctx, bytes, size);
      sha256_final(ctx, entry.digest);
      if (keep) kept += size;
    }
    entry.state = HashState::hashed;
  }
  return true;
}
