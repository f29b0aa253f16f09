// Throughput of the screenshot encoder at the largest geometry the options accept, and of its
// two checksums, next to the bit-at-a-time CRC-32 the table replaces.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/checksums.h"
#include "framework/screenshot_png.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Uses the same reflected polynomial and the same final inversion as the table version, so when
// ov_crc32 starts from 0 both report lines show the same check value.
uint32_t crc32_bitwise(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

// The seconds argument is computed before this body runs, so printing is not part of the measured
// time. Rates use 10^6 bytes per MB.
void report(const char* what, size_t bytes, double seconds, uint32_t check) {
  std::printf("%-28s %8.1f MB in %7.3f s  %8.1f MB/s  (check %08x)\n", what, bytes / 1e6, seconds,
              bytes / 1e6 / seconds, check);
}

}  // namespace

int main() {
  const int width = 7680, height = 4320;
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  // i * 7 alone would repeat every 256 bytes; adding i / 251 shifts the pattern by one after each
  // 251 bytes. At i = 251 the sum is 1758, stored as 222.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 + i / 251);

  auto start = std::chrono::steady_clock::now();
  uint32_t crc = ov_crc32(rgb.data(), rgb.size());
  report("crc32 (table)", rgb.size(), seconds_since(start), crc);

  start = std::chrono::steady_clock::now();
  crc = crc32_bitwise(rgb.data(), rgb.size());
  report("crc32 (bit by bit)", rgb.size(), seconds_since(start), crc);

  start = std::chrono::steady_clock::now();
  uint32_t adler = ov_adler32(rgb.data(), rgb.size());
  report("adler32", rgb.size(), seconds_since(start), adler);

  std::vector<uint8_t> png;
  std::string error;
  start = std::chrono::steady_clock::now();
  // The encoder gets the same 99,532,800 bytes as the checksums, so its rate can be compared with
  // theirs directly.
  if (!ov_encode_png_rgb(width, height, rgb, png, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  // The check column carries the PNG's size in hexadecimal here, not a checksum.
  report("encode 7680x4320 (pixels)", rgb.size(), seconds_since(start), uint32_t(png.size()));
  std::printf("PNG size %zu bytes for %zu bytes of pixels\n", png.size(), rgb.size());
  return 0;
}
