// The cache's entries in memory, as the file holds them, with a hash index over device and
// inode so that a scan looks each of its files up in constant time.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/cache/cache_format.h"

// The age of an entry dropped in memory; stored ages never reach it.
constexpr uint32_t kGone = kMostAge;

// Leaves the entries it makes uninitialised: a load reads them over at once, and zeroing a
// million of them first costs a tenth of the load.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

struct CacheContents {
  std::vector<uint64_t> devices;  // the st_dev values entries name by index
  std::vector<StoredEntry, UninitialisedAllocator<StoredEntry>> entries;  // ages in days, today
  std::vector<uint32_t> slots;  // open addressing: an entry's position + 1, or 0
};

// The index of `device` among the contents' devices, or -1.
int find_device(const CacheContents& contents, uint64_t device);
// The same, adding the device when there is room; -1 when there is none.
int add_device(CacheContents& contents, uint64_t device);

// The position of the entry of (device index, inode), dropped or not, or -1.
int64_t find_entry(const CacheContents& contents, uint32_t device, uint64_t inode);

// Stores `entry` in the place of the entry of its device and inode, or as a new one; returns
// its position.
uint32_t store_entry(CacheContents& contents, const StoredEntry& entry);

// Builds the index over the entries (none may share a device and inode).
void index_entries(CacheContents& contents);
