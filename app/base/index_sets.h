// A list of sets of indices, stored flat: set s is members[starts[s]] .. members[starts[s + 1] -
// 1], and starts ends with members.size().
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct IndexSets {
  std::vector<uint32_t> members;
  std::vector<uint32_t> starts{0};

  size_t count() const { return starts.size() - 1; }
  // Ends the set that the members added since the last call make.
  void close_set() { starts.push_back(static_cast<uint32_t>(members.size())); }
};
