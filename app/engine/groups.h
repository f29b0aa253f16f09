// Digest groups: the hashed candidates split into groups of equal digest, members in the order
// that decides keep ties and the report.
#pragma once

#include <cstdint>
#include <vector>

#include "app/base/index_sets.h"
#include "app/engine/file_table.h"

// One set per group.
using Groups = IndexSets;

// Groups the keys (positions into `keys`) as this exchange sort would, then takes every run of
// two or more equal keys:
//   for i in 0..n-2: for j in i+1..n-1: if *keys[j] < *keys[i]: swap(i, j)
// Equal keys must stand together in `keys`. Runs in O(n log n), not in the sort's O(n^2).
Groups group_in_exchange_order(const std::vector<const Digest*>& keys);

// The groups of the hashed records of at least `min_size` bytes, as table indices.
Groups digest_groups(const FileTable& table, int64_t min_size);
