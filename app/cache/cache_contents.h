// The cache's entries in memory, as the file holds them, with a hash index over device and
// inode so that a scan looks each of its files up in constant time.
#pragma once

#include <cstdint>
#include <vector>

#include "app/cache/cache_format.h"

// The age of an entry dropped in memory; stored ages never reach it.
constexpr uint32_t kGone = kMostAge;

struct CacheContents {
  std::vector<uint64_t> devices;     // the st_dev values entries name by index
  std::vector<StoredEntry> entries;  // ages in days as of today
  std::vector<uint32_t> slots;       // open addressing: an entry's position + 1, or 0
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
