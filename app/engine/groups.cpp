#include "app/engine/groups.h"

#include <algorithm>

#include "app/base/runs.h"

// Why the closed form holds. Take a block of k equal keys m0..m(k-1). The exchange sort only
// moves a block member when a smaller key, found later in the list, is swapped into its slot;
// the member then lands where that smaller key was, behind the rest of its block. Each of the
// r smaller keys after the block therefore rotates the block by one, and the block comes out
// as m(r mod k) .. m(k-1), m0 .. m(r mod k - 1). Blocks come out in key order, as in any sort.

namespace {

// Counts, per rank, the keys seen so far; prefix sums answer "how many are smaller".
struct Fenwick {
  std::vector<uint32_t> tree;
  explicit Fenwick(size_t n) : tree(n + 1, 0) {}
  void add(size_t rank, uint32_t count) {
    for (size_t i = rank + 1; i < tree.size(); i += i & (~i + 1)) tree[i] += count;
  }
  uint64_t below(size_t rank) const {  // keys with a rank smaller than `rank`
    uint64_t sum = 0;
    for (size_t i = rank; i > 0; i -= i & (~i + 1)) sum += tree[i];
    return sum;
  }
};

struct Block {
  uint32_t begin;
  uint32_t size;
  uint32_t rank = 0;
};

// A block by its key's first four bytes, read as a number that orders as the bytes do, beside
// its index: the sort then follows a key into the file table only when those bytes are equal,
// which among digests is rare. Following every key there made the sort most of the grouping's
// time. The prefix's four bytes a block are those a 32-bit rank gives back, so the grouping
// holds no more memory than before.
struct LeadingBytes {
  uint32_t lead;
  uint32_t block;
};

uint32_t leading_word(const Digest& digest) {
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word = word << 8 | digest.bytes[i];
  return word;
}

}  // namespace

Groups group_in_exchange_order(const std::vector<const Digest*>& keys) {
  std::vector<Block> blocks;
  for_each_run(
      keys.size(), [&](size_t a, size_t b) { return *keys[a] == *keys[b]; },
      [&](size_t begin, size_t end) {
        blocks.push_back({static_cast<uint32_t>(begin), static_cast<uint32_t>(end - begin)});
      });
  std::vector<LeadingBytes> by_key(blocks.size());
  for (uint32_t i = 0; i < by_key.size(); ++i)
    by_key[i] = {leading_word(*keys[blocks[i].begin]), i};
  auto key_less = [&](const LeadingBytes& a, const LeadingBytes& b) {
    if (a.lead != b.lead) return a.lead < b.lead;
    return *keys[blocks[a.block].begin] < *keys[blocks[b.block].begin];
  };
  std::sort(by_key.begin(), by_key.end(), key_less);
  for (uint32_t i = 0, rank = 0; i < by_key.size(); ++i) {
    if (i > 0 && key_less(by_key[i - 1], by_key[i])) ++rank;
    blocks[by_key[i].block].rank = rank;
  }

  std::vector<uint32_t> rotation(blocks.size(), 0);
  Fenwick later(blocks.size());
  for (size_t b = blocks.size(); b-- > 0;) {
    rotation[b] = static_cast<uint32_t>(later.below(blocks[b].rank) % blocks[b].size);
    later.add(blocks[b].rank, blocks[b].size);
  }

  Groups groups;
  for (const LeadingBytes& key : by_key) {
    const Block& block = blocks[key.block];
    if (block.size < 2) continue;
    for (uint32_t i = 0; i < block.size; ++i)
      groups.members.push_back(block.begin + (rotation[key.block] + i) % block.size);
    groups.close_set();
  }
  return groups;
}

Groups digest_groups(const FileTable& table, int64_t min_size) {
  std::vector<uint32_t> candidates;
  std::vector<const Digest*> keys;
  for (uint32_t i = 0; i < table.files.size(); ++i) {
    const FileEntry& entry = table.files[i];
    if (entry.state != HashState::hashed || entry.size < min_size) continue;
    candidates.push_back(i);
    keys.push_back(&entry.digest);
  }
  Groups groups = group_in_exchange_order(keys);
  for (uint32_t& member : groups.members) member = candidates[member];
  return groups;
}
