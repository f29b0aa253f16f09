/*
 * Reads a container from front to back, keeping in r.pos the offset that the size checks rely on.
 * After open_archive, a caller repeats next_entry followed by either read_stored or skip_stored,
 * since the next header is expected right after the current entry's data. unpack_entry then works
 * on memory alone, turning the stored bytes back into content. close_archive is needed only after
 * a successful open.
 */
#include "tools/zolvo/reader.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "tools/zolvo/reed_solomon.h"

namespace zolvo {

namespace {

bool read_exact(ArchiveReader& r, void* out, size_t n) {
  size_t got = n ? std::fread(out, 1, n, r.f) : 0;
  r.pos += got;
  return got == n;
}

uint64_t remaining(const ArchiveReader& r) { return r.pos < r.size ? r.size - r.pos : 0; }

std::string at_offset(uint64_t offset, const char* what) {
  return "entry at offset " + std::to_string(offset) + ": " + what;
}

}  // namespace

bool open_archive(const std::string& path, ArchiveReader& r, std::string& err) {
  r = ArchiveReader{};
  r.f = std::fopen(path.c_str(), "rb");
  if (!r.f) {
    err = std::strerror(errno);
    return false;
  }
  struct stat st;
  // The bounds checks depend on st_size, which gives the length of the data only for a regular
  // file.
  if (fstat(fileno(r.f), &st) != 0 || !S_ISREG(st.st_mode)) {
    err = "not a regular file";
    close_archive(r);
    return false;
  }
  r.size = static_cast<uint64_t>(st.st_size);
  uint8_t header[kFileHeaderBytes];
  if (!read_exact(r, header, sizeof header) || std::memcmp(header, "ZOLV", 4) != 0) {
    err = "not a zolvo archive (bad magic)";
  } else if (header[4] != kVersion) {
    err = "unsupported format version " + std::to_string(header[4]);
  } else {
    return true;
  }
  close_archive(r);
  return false;
}

void close_archive(ArchiveReader& r) {
  if (r.f) std::fclose(r.f);
  r.f = nullptr;
}

int next_entry(ArchiveReader& r, EntryHeader& h, std::string& err) {
  uint64_t offset = r.pos;
  uint8_t raw[kEntryHeaderBytes];
  size_t got = std::fread(raw, 1, sizeof raw, r.f);
  r.pos += got;
  // The end is either the end of the file at an entry boundary or a path length of zero, so an
  // archive that lost its end mark still reads normally.
  if (got == 0 || (got >= 2 && raw[0] == 0 && raw[1] == 0)) return 0;
  if (got < sizeof raw) {
    err = at_offset(offset, "truncated entry header");
    return -1;
  }
  size_t path_len = static_cast<size_t>(read_le(raw, 2));
  if (path_len > remaining(r)) {
    err = at_offset(offset, "truncated entry path");
    return -1;
  }
  h.path.assign(path_len, '\0');
  if (!read_exact(r, h.path.data(), path_len)) {
    err = at_offset(offset, "truncated entry path");
    return -1;
  }
  // The path length had to be used before this check, hence its own bound above. The other fields
  // are decoded only once the checksum matches, so a damaged size is not acted on.
  if (read_le(raw + 76, 4) != entry_header_crc(raw, h.path)) {
    err = at_offset(offset, "damaged entry header (checksum mismatch)");
    return -1;
  }
  std::string why;
  if (!decode_entry_header(raw, h, why)) {
    err = at_offset(offset, why.c_str());
    return -1;
  }
  if (h.stored > remaining(r)) {
    err = at_offset(offset, "truncated entry data");
    return -1;
  }
  return 1;
}

bool read_stored(ArchiveReader& r, const EntryHeader& h, std::vector<uint8_t>& stored,
                 std::string& err) {
  stored.resize(h.stored);  // next_entry checked it against the file's size
  if (!read_exact(r, stored.data(), stored.size())) {
    err = "cannot read entry data";
    return false;
  }
  return true;
}

bool skip_stored(ArchiveReader& r, const EntryHeader& h, std::string& err) {
  // Seeking to the absolute offset keeps r.pos and the stream in step; next_entry has already made
  // sure that it lies within the file.
  r.pos += h.stored;
  if (fseeko(r.f, static_cast<off_t>(r.pos), SEEK_SET) != 0) {
    err = std::strerror(errno);
    return false;
  }
  return true;
}

bool unpack_entry(const EntryHeader& h, std::vector<uint8_t>& stored,
                  std::vector<uint8_t>& content, long long& repaired, std::string& err) {
  repaired = 0;
  if (h.flags & kFlagParity) {
    // Repair changes stored in place and has to come first, because inflating damaged bytes would
    // fail or give wrong output.
    repaired = rs_repair(stored.data(), h.blob, parity_symbols(h.ecc));
    if (repaired < 0) {
      err = "damaged beyond repair";
      return false;
    }
  }
  if (h.flags & kFlagDeflated) {
    content.resize(h.original);
    uLongf out_len = static_cast<uLongf>(h.original);
    uLong in_len = static_cast<uLong>(h.blob);
    Bytef dummy = 0;  // zlib wants a real buffer even for empty output
    int zrc = uncompress2(content.empty() ? &dummy : content.data(), &out_len, stored.data(),
                          &in_len);
    // zlib sets out_len to the bytes it produced, so a stream that ends short of the promised size
    // is refused too.
    if (zrc != Z_OK || out_len != h.original) {
      err = "compressed data is corrupt";
      return false;
    }
  } else {
    content.assign(stored.begin(), stored.begin() + static_cast<ptrdiff_t>(h.blob));
  }
  // write_entry took this checksum before compressing, so it also catches a parity repair that
  // settled on the wrong bytes.
  if (content_crc(content) != h.crc) {
    err = "content checksum mismatch";
    return false;
  }
  return true;
}

}  // namespace zolvo
