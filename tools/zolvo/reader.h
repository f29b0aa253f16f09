// Reading a container entry by entry. Every size is checked against what is left of the file
// before anything is allocated or skipped, so no header can make the reader go backwards.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/zolvo/container.h"

namespace zolvo {

struct ArchiveReader {
  FILE* f = nullptr;
  uint64_t size = 0;  // bytes in the file
  uint64_t pos = 0;   // offset of the next unread byte
};

// Opens a regular file and checks its file header; false with `err`.
bool open_archive(const std::string& path, ArchiveReader& r, std::string& err);
void close_archive(ArchiveReader& r);

// 1: `h` holds the next entry's header and path, its data is next; 0: the list has ended;
// -1: the header is truncated or damaged (`err`), and nothing after it can be trusted.
int next_entry(ArchiveReader& r, EntryHeader& h, std::string& err);

bool read_stored(ArchiveReader& r, const EntryHeader& h, std::vector<uint8_t>& stored,
                 std::string& err);
bool skip_stored(ArchiveReader& r, const EntryHeader& h, std::string& err);

// Repairs the stored bytes with their parity, inflates the blob and checks the content's size and
// CRC-32. `repaired` counts the corrected bytes. False with `err` when the content is lost.
bool unpack_entry(const EntryHeader& h, std::vector<uint8_t>& stored,
                  std::vector<uint8_t>& content, long long& repaired, std::string& err);

}  // namespace zolvo
