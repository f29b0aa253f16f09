/*
 * Packs a file's status and digest into a 64-byte entry and compares an entry with a status later.
 * Both go through pack_time, so times are compared in their packed form.
 */
#include "app/cache/cache_format.h"

#include "app/base/bytes_key.h"

namespace {

constexpr int kNanosecondBits = 30;
constexpr int64_t kMostSeconds = int64_t{1} << (63 - kNanosecondBits);

}  // namespace

bool pack_time(const struct timespec& time, uint64_t& packed) {
  if (time.tv_sec < -kMostSeconds || time.tv_sec >= kMostSeconds || time.tv_nsec < 0 ||
      time.tv_nsec >= 1000000000)
    return false;
  // The nanoseconds stay below 2^30 and so never touch the seconds: 1 s and 5 ns give 1073741824 +
  // 5.
  packed =
      static_cast<uint64_t>(time.tv_sec) << kNanosecondBits | static_cast<uint64_t>(time.tv_nsec);
  return true;
}

bool pack_entry(const FileStatus& status, uint32_t device, const Digest& digest, StoredEntry& out) {
  if (status.size < 0 || status.size >= int64_t{1} << kSizeBits || device >= kMostDevices)
    return false;
  out.digest = digest;
  out.inode = status.inode;
  // The top byte stays 0, so a new entry has age 0, seen today.
  out.size_device_age = static_cast<uint64_t>(status.size) | uint64_t{device} << kSizeBits;
  return pack_time(status.mtime, out.mtime) && pack_time(status.ctime, out.ctime);
}

bool entry_matches(const StoredEntry& entry, const FileStatus& status) {
  uint64_t mtime, ctime;
  // A time that cannot be packed makes the entry not match.
  return entry.inode == status.inode && entry.size() == status.size &&
         pack_time(status.mtime, mtime) && pack_time(status.ctime, ctime) && entry.mtime == mtime &&
         entry.ctime == ctime;
}

uint64_t cache_checksum(const void* bytes, size_t size, uint64_t key) {
  return bytes_key(static_cast<const uint8_t*>(bytes), size, key);
}
