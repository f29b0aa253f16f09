/*
 * Keeps entries in a plain vector and finds them through a hash table of positions, probed slot by
 * slot. Nothing here takes an entry out, so a probe may stop at the first empty slot. The table is
 * rebuilt whole when it would be more than half full; code that fills the entries directly has to
 * call index_entries before looking one up.
 */
#include "app/cache/cache_contents.h"

#include <algorithm>
#include <bit>

namespace {

size_t slot_of(const CacheContents& contents, uint32_t device, uint64_t inode) {
  // The low bits of the product depend only on the low bits of the key, so its upper half is
  // taken; the mask works because the table's size is a power of two.
  uint64_t key = (inode ^ uint64_t{device} << 56) * 0x9e3779b97f4a7c15ull;
  return static_cast<size_t>(key >> 32) & (contents.slots.size() - 1);
}

void insert(CacheContents& contents, uint32_t position) {
  const StoredEntry& entry = contents.entries[position];
  size_t slot = slot_of(contents, entry.device(), entry.inode);
  while (contents.slots[slot] != 0) slot = (slot + 1) & (contents.slots.size() - 1);
  contents.slots[slot] = position + 1;
}

// At most half the slots are in use, so that a probe ends after a step or two.
void make_room(CacheContents& contents, size_t entries) {
  if (contents.slots.size() >= 2 * entries && !contents.slots.empty()) return;
  // 513 entries ask for 1026 slots and get 2048. An entry store_entry has just appended is placed
  // by this rebuild too.
  contents.slots.assign(std::bit_ceil(std::max<size_t>(2 * entries, 1024)), 0);
  for (uint32_t i = 0; i < contents.entries.size(); ++i) insert(contents, i);
}

}  // namespace

int find_device(const CacheContents& contents, uint64_t device) {
  for (size_t i = 0; i < contents.devices.size(); ++i)
    if (contents.devices[i] == device) return static_cast<int>(i);
  return -1;
}

int add_device(CacheContents& contents, uint64_t device) {
  int found = find_device(contents, device);
  if (found >= 0 || contents.devices.size() >= kMostDevices) return found;
  contents.devices.push_back(device);
  return static_cast<int>(contents.devices.size() - 1);
}

int64_t find_entry(const CacheContents& contents, uint32_t device, uint64_t inode) {
  if (contents.slots.empty()) return -1;
  for (size_t slot = slot_of(contents, device, inode); contents.slots[slot] != 0;
       slot = (slot + 1) & (contents.slots.size() - 1)) {
    const StoredEntry& entry = contents.entries[contents.slots[slot] - 1];
    if (entry.inode == inode && entry.device() == device) return contents.slots[slot] - 1;
  }
  return -1;
}

uint32_t store_entry(CacheContents& contents, const StoredEntry& entry) {
  int64_t found = find_entry(contents, entry.device(), entry.inode);
  if (found >= 0) {
    contents.entries[found] = entry;
    return static_cast<uint32_t>(found);
  }
  contents.entries.push_back(entry);
  uint32_t position = static_cast<uint32_t>(contents.entries.size() - 1);
  if (contents.slots.size() < 2 * contents.entries.size())
    make_room(contents, contents.entries.size());
  else
    insert(contents, position);
  return position;
}

void index_entries(CacheContents& contents) {
  // Without this, make_room would keep an old table that is large enough, with its outdated
  // positions.
  contents.slots.clear();
  make_room(contents, contents.entries.size());
}
