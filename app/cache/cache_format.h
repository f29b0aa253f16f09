// The digest cache's file: a header, the devices its entries lie on, then the entries, 64 bytes
// each, in this machine's byte order (device and inode numbers mean nothing on another machine
// anyway). A checksum over all of it tells a damaged file from a whole one.
#pragma once

#include <time.h>

#include <cstdint>

#include "app/base/sha256.h"

// What the cache knows a file by: its identity and every time the system keeps of it. Only a
// file that shows all of it, to the nanosecond, is taken at the entry's digest.
struct FileStatus {
  uint64_t device;
  uint64_t inode;
  int64_t size;
  struct timespec mtime;
  struct timespec ctime;
};

constexpr char kCacheMagic[16] = "twinsift cache\n";
constexpr uint32_t kCacheVersion = 1;
constexpr uint32_t kByteOrderMark = 0x01020304;

struct CacheHeader {
  char magic[16];
  uint32_t version;  // stays at this offset in every version, so that another one is recognised
  uint32_t byte_order;
  uint32_t entry_bytes;
  uint32_t device_count;
  uint64_t entry_count;
  int64_t saved_day;  // days since the epoch when written: the entries' ages count from it
  uint64_t reserved;
  uint64_t checksum;  // bytes_key over the header before it, then the devices and the entries
};
static_assert(sizeof(CacheHeader) == 64);

// Files whose size, device index or times do not fit these fields are not kept.
constexpr int kSizeBits = 48;
constexpr int kMostDevices = 256;
constexpr int kMostAge = 255;  // days; an older entry has long been dropped

struct StoredEntry {
  Digest digest;
  uint64_t inode;
  uint64_t size_device_age;  // size, then the device's index, then the days since it was seen
  uint64_t mtime;            // pack_time
  uint64_t ctime;

  int64_t size() const { return static_cast<int64_t>(size_device_age & ((1ull << kSizeBits) - 1)); }
  uint32_t device() const { return (size_device_age >> kSizeBits) & 0xff; }
  uint32_t age() const { return static_cast<uint32_t>(size_device_age >> 56); }
  void set_device(uint32_t index) {
    const uint64_t field = uint64_t{0xff} << kSizeBits;
    size_device_age = (size_device_age & ~field) | uint64_t{index} << kSizeBits;
  }
  void set_age(uint32_t days) {
    size_device_age = (size_device_age & ((1ull << 56) - 1)) | uint64_t{days} << 56;
  }
};
static_assert(sizeof(StoredEntry) == 64, "the promise is at most 64 bytes a file");

// A time as seconds (34 bits, signed: the years 1698 to 2242) and nanoseconds (30 bits); false
// for a time outside that range.
bool pack_time(const struct timespec& time, uint64_t& packed);

// The entry for a file of `status` on the device of index `device`; false when a field does not
// fit.
bool pack_entry(const FileStatus& status, uint32_t device, const Digest& digest, StoredEntry& out);

// True when the entry records exactly `status` (whose device the caller has matched).
bool entry_matches(const StoredEntry& entry, const FileStatus& status);

// The checksum of `size` bytes (a multiple of 8), continuing `key`.
uint64_t cache_checksum(const void* bytes, size_t size, uint64_t key);
constexpr uint64_t kChecksumStart = 0x9e3779b97f4a7c15ull;
