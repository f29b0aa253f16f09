// Runs of equal neighbours in a sorted sequence.
#pragma once

#include <cstddef>

// Calls each(begin, end) for every maximal run [begin, end) of the positions [0, count) in which
// same(begin, i) holds for every i of the run; in order, covering every position once.
template <typename Same, typename Each>
void for_each_run(size_t count, Same same, Each each) {
  for (size_t begin = 0; begin < count;) {
    size_t end = begin + 1;
    while (end < count && same(begin, end)) ++end;
    each(begin, end);
    begin = end;
  }
}
