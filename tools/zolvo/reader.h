// Reading a container entry by entry. Every size is checked against what is left of the file
// before anything is allocated or skipped, so no header can make the reader go backwards.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/zolvo/container.h"

namespace zolvo {

// An entry's stored data or content. Growing it reports memory running out as false on every
// build (a sanitizer's operator new aborts instead of throwing), so an entry too large for memory
// fails like any other bad entry.
class EntryBytes {
 public:
  EntryBytes() = default;
  ~EntryBytes() { std::free(data_); }
  EntryBytes(const EntryBytes&) = delete;
  EntryBytes& operator=(const EntryBytes&) = delete;

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  // Bytes beyond the old size are left unset; false, with nothing changed, when memory runs out.
  bool resize(size_t size);

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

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

// False with `err` also when memory runs out.
bool read_stored(ArchiveReader& r, const EntryHeader& h, EntryBytes& stored, std::string& err);
bool skip_stored(ArchiveReader& r, const EntryHeader& h, std::string& err);

// Repairs the stored bytes with their parity, inflates the blob and checks the content's size and
// CRC-32. `repaired` counts the corrected bytes. False with `err` when the content is lost or
// memory runs out; the content never takes more memory than the blob really inflates to.
bool unpack_entry(const EntryHeader& h, EntryBytes& stored, EntryBytes& content,
                  long long& repaired, std::string& err);

}  // namespace zolvo
