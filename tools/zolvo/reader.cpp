/*
 * Reads an archive front to back and turns each entry's stored bytes back into its content. After
 * open_archive the caller alternates next_entry with read_stored or skip_stored, which on success
 * leave the position at the next header. unpack_entry then works in memory only: it repairs with
 * the parity, inflates or copies, and checks the content's checksum last. Failures come back as a
 * return value with a message in `err`, and after a successful open the caller must call
 * close_archive.
 */
#include "tools/zolvo/reader.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/zolvo/reed_solomon.h"

namespace zolvo {

namespace {

// A short read still advances r.pos by the bytes received, keeping it in step with the stream.
// Zero bytes skip fread, as an empty buffer's pointer may be null.
bool read_exact(ArchiveReader& r, void* out, size_t n) {
  size_t got = n ? std::fread(out, 1, n, r.f) : 0;
  r.pos += got;
  return got == n;
}

// The sizes are unsigned, so a position past the recorded size must give 0 instead of wrapping to
// a huge remainder.
uint64_t remaining(const ArchiveReader& r) { return r.pos < r.size ? r.size - r.pos : 0; }

std::string at_offset(uint64_t offset, const char* what) {
  return "entry at offset " + std::to_string(offset) + ": " + what;
}

// Where size_t is narrower than 64 bits, the first test stops the cast from cutting a large size
// down to a small one.
bool resize_or_fail(EntryBytes& buffer, uint64_t size, std::string& err) {
  if (size <= SIZE_MAX && buffer.resize(static_cast<size_t>(size))) return true;
  err = "out of memory for " + std::to_string(size) + " bytes";
  return false;
}

// Inflates into a buffer that grows only as far as the data really goes, and at most one byte
// past the declared size (that byte shows a blob that yields more): a header alone cannot make
// us allocate anything.
bool inflate_blob(const uint8_t* blob, uint64_t blob_size, uint64_t declared, EntryBytes& content,
                  std::string& err) {
  const uint64_t kChunk = 1u << 30;  // zlib counts in 32 bits
  z_stream z = {};
  if (inflateInit(&z) != Z_OK) {
    err = "cannot start inflating";
    return false;
  }
  content.resize(0);
  uint64_t fed = 0, produced = 0;
  int zrc = Z_OK;
  bool ok = true;
  for (;;) {
    if (z.avail_in == 0 && fed < blob_size) {
      z.next_in = const_cast<Bytef*>(blob + fed);
      z.avail_in = static_cast<uInt>(std::min(blob_size - fed, kChunk));
      fed += z.avail_in;
    }
    if (produced == content.size()) {
      if (produced > declared) break;
      // Doubles from 64 KiB up to the declared size plus one. For 100000 declared bytes the buffer
      // is 65536, then 100001; the spare byte also leaves zlib room to reach the end of the
      // stream.
      uint64_t grown = std::min(declared + 1, std::max<uint64_t>(produced * 2, 1 << 16));
      if (!resize_or_fail(content, grown, err)) {
        ok = false;
        break;
      }
    }
    z.next_out = content.data() + produced;
    z.avail_out = static_cast<uInt>(std::min(content.size() - produced, kChunk));
    uInt room = z.avail_out;
    zrc = inflate(&z, Z_NO_FLUSH);
    produced += room - z.avail_out;
    // Z_BUF_ERROR alone only means that zlib needs more input or room. Once all input is used up
    // it means a truncated stream, which would otherwise keep the loop running forever.
    bool starved = zrc == Z_BUF_ERROR && z.avail_in == 0 && fed == blob_size;
    if (zrc == Z_STREAM_END || (zrc != Z_OK && zrc != Z_BUF_ERROR) || starved) break;
  }
  inflateEnd(&z);
  if (!ok) return false;
  if (zrc != Z_STREAM_END || produced != declared) {
    err = "compressed data is corrupt";
    return false;
  }
  content.resize(static_cast<size_t>(produced));
  return true;
}

}  // namespace

bool EntryBytes::resize(size_t size) {
  if (size > capacity_) {
    // A failed realloc leaves the old block valid, so data_ is replaced only after the check.
    void* grown = std::realloc(data_, size);
    if (!grown) return false;
    data_ = static_cast<uint8_t*>(grown);
    capacity_ = size;
  }
  size_ = size;
  return true;
}

bool open_archive(const std::string& path, ArchiveReader& r, std::string& err) {
  r = ArchiveReader{};
  r.f = std::fopen(path.c_str(), "rb");
  if (!r.f) {
    err = std::strerror(errno);
    return false;
  }
  struct stat st;
  // Asking the open stream, not the path, ties the type and size to the very file being read.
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
  // Clearing the pointer makes a second close do nothing.
  r.f = nullptr;
}

int next_entry(ArchiveReader& r, EntryHeader& h, std::string& err) {
  uint64_t offset = r.pos;
  uint8_t raw[kEntryHeaderBytes];
  size_t got = std::fread(raw, 1, sizeof raw, r.f);
  r.pos += got;
  // The list ends where no more bytes come or where the two-byte path length is zero. A single
  // leftover byte falls through to the truncation error.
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
  // The checksum covers the path too, so the path is read first; the remaining fields are decoded
  // only once it matches.
  if (read_le(raw + 76, 4) != entry_header_crc(raw, h.path)) {
    err = at_offset(offset, "damaged entry header (checksum mismatch)");
    return -1;
  }
  std::string why;
  if (!decode_entry_header(raw, h, why)) {
    err = at_offset(offset, why.c_str());
    return -1;
  }
  // read_stored and skip_stored rely on this bound: it limits the allocation and keeps the skip
  // inside the file.
  if (h.stored > remaining(r)) {
    err = at_offset(offset, "truncated entry data");
    return -1;
  }
  return 1;
}

bool read_stored(ArchiveReader& r, const EntryHeader& h, EntryBytes& stored, std::string& err) {
  // next_entry checked the size against the file's.
  if (!resize_or_fail(stored, h.stored, err)) return false;
  if (!read_exact(r, stored.data(), stored.size())) {
    err = "cannot read entry data";
    return false;
  }
  return true;
}

bool skip_stored(ArchiveReader& r, const EntryHeader& h, std::string& err) {
  r.pos += h.stored;
  // Seeks to an absolute offset computed from r.pos, so both must agree before the next header is
  // read.
  if (fseeko(r.f, static_cast<off_t>(r.pos), SEEK_SET) != 0) {
    err = std::strerror(errno);
    return false;
  }
  return true;
}

bool unpack_entry(const EntryHeader& h, EntryBytes& stored, EntryBytes& content,
                  long long& repaired, std::string& err) {
  repaired = 0;
  if (h.flags & kFlagParity) {
    // Repair works in place and must come before inflating, which needs the exact compressed
    // bytes. Later steps use only the first h.blob bytes and ignore the parity behind them.
    repaired = rs_repair(stored.data(), h.blob, parity_symbols(h.ecc));
    if (repaired < 0) {
      err = "damaged beyond repair";
      return false;
    }
  }
  if (h.flags & kFlagDeflated) {
    if (!inflate_blob(stored.data(), h.blob, h.original, content, err)) return false;
  } else {
    if (!resize_or_fail(content, h.blob, err)) return false;
    // An empty entry may have null buffers, which memcpy does not allow even for zero bytes.
    if (h.blob > 0) std::memcpy(content.data(), stored.data(), static_cast<size_t>(h.blob));
  }
  // Checked even after a successful repair, since heavy damage can make Reed-Solomon settle on a
  // valid but wrong codeword.
  if (content_crc(content.data(), content.size()) != h.crc) {
    err = "content checksum mismatch";
    return false;
  }
  return true;
}

}  // namespace zolvo
