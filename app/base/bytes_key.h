// A 64-bit key over bytes, for finding contents that may be equal: equal bytes give equal keys,
// and different bytes rarely do. Not a digest; a match is always checked.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The key of `size` bytes; `key` continues the key of bytes before them.
inline uint64_t bytes_key(const uint8_t* bytes, size_t size, uint64_t key = 0x9e3779b97f4a7c15ull) {
  for (size_t i = 0; i < size; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + i, std::min<size_t>(8, size - i));
    key = (key ^ word) * 0xff51afd7ed558ccdull;
    key ^= key >> 32;
  }
  return key;
}
