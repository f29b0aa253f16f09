// The version 5 container: a 16-byte file header, then per entry an 80-byte header, the path and
// the stored data (blob, then parity), closed by a header whose path length is 0. Integers are
// little-endian.
//
// File header: "ZOLV", version 5, 11 zero bytes.
// Entry header: 0 path length (2), 2 level (1), 3 type (1), 4 flags (1), 5 ecc level (1),
// 6 original size (8), 14 stored size (8), 22 blob size (8), 30 CRC-32 of the original data (4),
// 34 permission bits (4), 38 modification time in seconds (8), 46..75 zero,
// 76 CRC-32 of header bytes 0..75 followed by the path (4).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zolvo {

constexpr uint8_t kVersion = 5;
constexpr size_t kFileHeaderBytes = 16;
constexpr size_t kEntryHeaderBytes = 80;

enum class EntryType : uint8_t { file = 0, directory = 1, symlink = 2 };

constexpr uint8_t kFlagDeflated = 1;
constexpr uint8_t kFlagNotFile = 2;
constexpr uint8_t kFlagParity = 4;

// Worst-case growth of deflate is far below this; it bounds what a hostile header can make us
// allocate for an entry's content.
constexpr uint64_t kMaxInflateRatio = 1100;

struct EntryHeader {
  std::string path;
  uint8_t level = 0;
  EntryType type = EntryType::file;
  uint8_t flags = 0;
  uint8_t ecc = 0;
  uint64_t original = 0, stored = 0, blob = 0;
  uint32_t crc = 0;
  uint32_t mode = 0;
  int64_t mtime = 0;
};

// Parity bytes per 255-byte codeword for ECC levels 0 to 7; a codeword corrects half as many.
int parity_symbols(int ecc_level);

void write_file_header(uint8_t out[kFileHeaderBytes]);
void encode_entry_header(const EntryHeader& h, uint8_t out[kEntryHeaderBytes]);
// The little-endian unsigned integer of `bytes` bytes at p.
uint64_t read_le(const uint8_t* p, int bytes);

// CRC-32 of an entry's content, for buffers of any size.
uint32_t content_crc(const uint8_t* data, size_t size);
uint32_t entry_header_crc(const uint8_t raw[kEntryHeaderBytes], const std::string& path);

// Fills `h` (without its path) from a raw header; false with `err` when fields contradict each
// other (unknown type, sizes that do not add up). The header CRC is checked separately.
bool decode_entry_header(const uint8_t raw[kEntryHeaderBytes], EntryHeader& h, std::string& err);

// True when the path is relative, non-empty and has no "", "." or ".." component and no NUL.
bool is_safe_path(const std::string& path);

}  // namespace zolvo
