#include "framework/checksums.h"

#include <algorithm>
#include <array>

namespace {

// Byte-at-a-time table, built at compile time: eight times fewer steps than bit by bit,
// which matters for the 100 MB IDAT of a full-size screenshot.
constexpr std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = make_crc_table();

constexpr uint32_t kAdlerModulus = 65521;
// The longest run of bytes after which the sums cannot yet have overflowed 32 bits, so the
// modulo is needed only once per run.
constexpr size_t kAdlerRun = 5552;

}  // namespace

uint32_t ov_crc32(const uint8_t* data, size_t size, uint32_t crc) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

uint32_t ov_adler32(const uint8_t* data, size_t size, uint32_t adler) {
  uint32_t a = adler & 0xFFFFu;
  uint32_t b = adler >> 16;
  while (size > 0) {
    size_t run = std::min(size, kAdlerRun);
    size -= run;
    for (; run > 0; --run) {
      a += *data++;
      b += a;
    }
    a %= kAdlerModulus;
    b %= kAdlerModulus;
  }
  return (b << 16) | a;
}
