/*
 * Translates entry headers between the EntryHeader struct and their fixed 80-byte layout, computes
 * the checksums, and tests fields and paths for consistency. Encoding and decoding use the same
 * byte offsets, so a change to one must be matched in the other. Decoding leaves the path length
 * and the header checksum to its caller.
 */
#include "tools/zolvo/container.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "tools/zolvo/reed_solomon.h"

namespace zolvo {

namespace {

// Stores the low `bytes` bytes of `v`, least significant first, and drops the rest: 0x1234 in 2
// bytes becomes 34 12.
void put(uint8_t* p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

uint64_t read_le(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

int parity_symbols(int ecc_level) {
  static const int kSymbols[8] = {0, 2, 4, 8, 16, 32, 48, 64};
  return ecc_level >= 0 && ecc_level <= 7 ? kSymbols[ecc_level] : -1;
}

void write_file_header(uint8_t out[kFileHeaderBytes]) {
  std::memset(out, 0, kFileHeaderBytes);
  std::memcpy(out, "ZOLV", 4);
  out[4] = kVersion;
}

uint32_t content_crc(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  for (size_t at = 0; at < size;) {
    // zlib takes the length as a uInt, which a size_t can exceed, so the buffer goes in pieces of
    // at most 1 GiB.
    uInt n = static_cast<uInt>(std::min<size_t>(size - at, 1u << 30));
    crc = crc32(crc, data + at, n);
    at += n;
  }
  return static_cast<uint32_t>(crc);
}

uint32_t entry_header_crc(const uint8_t raw[kEntryHeaderBytes], const std::string& path) {
  // Stops at 76, where the checksum itself is kept.
  uLong crc = crc32(0L, raw, 76);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(path.data()), static_cast<uInt>(path.size()));
  return static_cast<uint32_t>(crc);
}

void encode_entry_header(const EntryHeader& h, uint8_t out[kEntryHeaderBytes]) {
  std::memset(out, 0, kEntryHeaderBytes);
  put(out, h.path.size(), 2);
  out[2] = h.level;
  out[3] = static_cast<uint8_t>(h.type);
  out[4] = h.flags;
  out[5] = h.ecc;
  put(out + 6, h.original, 8);
  put(out + 14, h.stored, 8);
  put(out + 22, h.blob, 8);
  put(out + 30, h.crc, 4);
  put(out + 34, h.mode, 4);
  put(out + 38, static_cast<uint64_t>(h.mtime), 8);
  // Must come last, since it covers the bytes put above.
  put(out + 76, entry_header_crc(out, h.path), 4);
}

bool decode_entry_header(const uint8_t raw[kEntryHeaderBytes], EntryHeader& h, std::string& err) {
  h.level = raw[2];
  h.flags = raw[4];
  h.ecc = raw[5];
  h.original = read_le(raw + 6, 8);
  h.stored = read_le(raw + 14, 8);
  h.blob = read_le(raw + 22, 8);
  h.crc = static_cast<uint32_t>(read_le(raw + 30, 4));
  h.mode = static_cast<uint32_t>(read_le(raw + 34, 4));
  h.mtime = static_cast<int64_t>(read_le(raw + 38, 8));
  if (raw[3] > static_cast<uint8_t>(EntryType::symlink)) {
    err = "unknown entry type";
    return false;
  }
  h.type = static_cast<EntryType>(raw[3]);
  if (((h.flags & kFlagNotFile) != 0) != (h.type != EntryType::file)) {
    err = "entry flags contradict its type";
    return false;
  }
  int nsym = (h.flags & kFlagParity) ? parity_symbols(h.ecc) : 0;
  // The parity flag with level 0 is refused too; without the flag the level is not checked.
  if (nsym < 0 || ((h.flags & kFlagParity) && nsym == 0)) {
    err = "bad error-correction level";
    return false;
  }
  // The first test keeps the subtraction from wrapping below zero.
  if (h.blob > h.stored || h.stored - h.blob != rs_parity_bytes(h.blob, nsym)) {
    err = "stored size does not match blob and parity";
    return false;
  }
  bool deflated = h.flags & kFlagDeflated;
  // Dividing avoids the overflow that multiplying `blob` could cause. It rounds down: a blob of 10
  // bytes allows an original of up to 12099 bytes.
  if ((!deflated && h.original != h.blob) || (deflated && h.original / kMaxInflateRatio > h.blob)) {
    err = "original size does not match blob";
    return false;
  }
  return true;
}

bool is_safe_path(const std::string& path) {
  if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos) return false;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    std::string part =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // An empty part also catches "a//b" and a trailing slash.
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

}  // namespace zolvo
