#include "app/engine/groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// One digest per value of its byte `at` (0: the first, 31: the last, the others all equal), so
// keys can be pointers to them.
const Digest* key(uint8_t value, int at = 0) {
  static const std::vector<Digest> digests = [] {
    std::vector<Digest> all(512, Digest{});
    for (int i = 0; i < 256; ++i) {
      all[i].bytes[0] = static_cast<uint8_t>(i);
      all[256 + i].bytes[31] = static_cast<uint8_t>(i);
    }
    return all;
  }();
  return &digests[(at == 0 ? 0 : 256) + value];
}

// The exchange sort, literally, then every run of two or more equal keys.
std::vector<std::vector<uint32_t>> exchange_sort_groups(const std::vector<const Digest*>& keys) {
  std::vector<uint32_t> order(keys.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  for (size_t i = 0; i + 1 < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      if (*keys[order[j]] < *keys[order[i]]) std::swap(order[i], order[j]);
  std::vector<std::vector<uint32_t>> groups;
  for (size_t begin = 0; begin < order.size();) {
    size_t end = begin + 1;
    while (end < order.size() && *keys[order[end]] == *keys[order[begin]]) ++end;
    if (end - begin > 1) groups.emplace_back(order.begin() + begin, order.begin() + end);
    begin = end;
  }
  return groups;
}

std::vector<std::vector<uint32_t>> as_lists(const Groups& groups) {
  std::vector<std::vector<uint32_t>> lists;
  for (size_t g = 0; g < groups.count(); ++g)
    lists.emplace_back(groups.members.begin() + groups.starts[g],
                       groups.members.begin() + groups.starts[g + 1]);
  return lists;
}

// Keys that differ in the first byte, and keys whose first bytes are all equal.
TEST(ExchangeOrder, MatchesTheLiteralExchangeSortOnRandomCandidateLists) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 4000; ++round) {
    const int at = round % 2 == 0 ? 0 : 31;
    // Blocks of equal keys in random order, as candidates stand when equal digests share a run.
    std::vector<uint8_t> values(40);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint8_t>(i);
    std::shuffle(values.begin(), values.end(), random);
    size_t blocks = 1 + random() % 12;
    std::vector<const Digest*> keys;
    for (size_t b = 0; b < blocks; ++b)
      for (size_t n = 1 + random() % 6; n > 0; --n) keys.push_back(key(values[b], at));
    ASSERT_EQ(as_lists(group_in_exchange_order(keys)), exchange_sort_groups(keys))
        << "round " << round;
  }
}

TEST(ExchangeOrder, RotatesABlockOncePerSmallerKeyAfterIt) {
  // Block 9,9,9 followed by two smaller keys: rotated by 2. Singles form no group.
  std::vector<const Digest*> keys = {key(9), key(9), key(9), key(1), key(2)};
  Groups groups = group_in_exchange_order(keys);
  ASSERT_EQ(groups.count(), 1u);
  EXPECT_EQ(as_lists(groups)[0], (std::vector<uint32_t>{2, 0, 1}));
  EXPECT_EQ(group_in_exchange_order({}).count(), 0u);
}

}  // namespace
