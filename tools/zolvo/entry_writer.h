// Appending entries to an archive being written. A file's content is streamed through deflate
// into the archive and its parity worked out from what was written, so memory stays bounded
// whatever the file's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/zolvo/container.h"

namespace zolvo {

struct ArchiveOut {
  std::string name;  // for messages
  int fd = -1;
  uint64_t end = 0;  // bytes of the archive so far; the next entry goes here
};

// An entry's content: the rest of an open file, or `bytes` when fd is -1.
struct EntrySource {
  int fd = -1;
  std::string bytes;
  size_t at = 0;
};

// Writes `n` bytes at the end; false with `err`.
bool append_bytes(ArchiveOut& out, const void* data, size_t n, std::string& err);

// Writes `h` (path, type, mode and time filled in) with the content of `source`, deflated at
// `level` (0 stores) when that makes it smaller, with the parity of ECC level `ecc`; fills in
// the sizes, flags and CRC of `h`. False with `err`: `source_name` and the reason.
bool append_entry(ArchiveOut& out, EntryHeader& h, EntrySource& source,
                  const std::string& source_name, int level, int ecc, std::string& err);

}  // namespace zolvo
