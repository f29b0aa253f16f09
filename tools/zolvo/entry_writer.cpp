/*
 * Appends one entry at a time to the archive: a blank header, the path, the content, then parity
 * computed by reading the written content back, and finally the real header over the blank one.
 * `ArchiveOut::end` is the logical end that appends start from; it can be moved back, so the file
 * itself may be longer. Content is deflated first and read a second time to be stored plain if
 * that saved nothing, which is why a source must be able to rewind.
 */
#include "tools/zolvo/entry_writer.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "fileio/write_all.h"
#include "tools/zolvo/reed_solomon.h"

namespace zolvo {

namespace {

constexpr size_t kChunk = 1 << 16;

// Writes at an absolute offset and leaves `out.end` alone, so it can fill in earlier bytes or
// parity. Seeking before each write means no caller depends on the descriptor's position.
bool put_at(ArchiveOut& out, uint64_t at, const void* data, size_t n, std::string& err) {
  if (lseek(out.fd, static_cast<off_t>(at), SEEK_SET) < 0 || !ov_write_all(out.fd, data, n)) {
    err = out.name + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool read_at(const ArchiveOut& out, uint64_t at, uint8_t* data, size_t n, std::string& err) {
  while (n > 0) {
    ssize_t got = pread(out.fd, data, n, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    // Callers ask only for bytes already written, so reaching the end of the file is an error
    // here; errno says nothing in that case.
    if (got <= 0) {
      err = out.name + ": " + (got == 0 ? "shorter than written" : std::strerror(errno));
      return false;
    }
    data += got;
    at += static_cast<uint64_t>(got);
    n -= static_cast<size_t>(got);
  }
  return true;
}

// Up to `n` bytes of the content: 0 at its end, -1 on a read error (errno).
ssize_t read_some(EntrySource& s, uint8_t* data, size_t n) {
  if (s.fd < 0) {
    size_t take = std::min(n, s.bytes.size() - s.at);
    std::memcpy(data, s.bytes.data() + s.at, take);
    s.at += take;
    return static_cast<ssize_t>(take);
  }
  for (;;) {
    ssize_t got = read(s.fd, data, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Goes back to offset 0, so a file must be handed over positioned at its start for both passes to
// see the same content.
bool rewind(EntrySource& s) {
  s.at = 0;
  return s.fd < 0 || lseek(s.fd, 0, SEEK_SET) == 0;
}

// Reads the content chunk by chunk into `chunk`, counting it into the size and CRC of `h`, and
// hands each chunk to `take` (an empty chunk at the end). False with `err`.
template <class Take>
bool read_content(EntrySource& s, const std::string& name, EntryHeader& h,
                  std::vector<uint8_t>& chunk, std::string& err, Take take) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // Size and checksum start afresh on each pass, so after a second pass the header describes the
  // bytes that pass read, even if the file changed in between.
  h.original = 0;
  for (;;) {
    ssize_t got = read_some(s, chunk.data(), chunk.size());
    if (got < 0) {
      err = name + ": " + std::strerror(errno);
      return false;
    }
    crc = crc32(crc, chunk.data(), static_cast<uInt>(got));
    h.original += static_cast<uint64_t>(got);
    h.crc = static_cast<uint32_t>(crc);
    // The empty chunk is passed on before returning, because the deflating callback needs it to
    // finish its stream.
    if (!take(static_cast<size_t>(got))) return false;
    if (got == 0) return true;
  }
}

bool append_stored(ArchiveOut& out, EntryHeader& h, EntrySource& s, const std::string& name,
                   std::string& err) {
  std::vector<uint8_t> chunk(kChunk);
  bool ok = read_content(s, name, h, chunk, err,
                         [&](size_t n) { return append_bytes(out, chunk.data(), n, err); });
  h.blob = h.original;
  return ok;
}

bool append_deflated(ArchiveOut& out, EntryHeader& h, EntrySource& s, const std::string& name,
                     int level, std::string& err) {
  z_stream z = {};
  if (deflateInit(&z, level) != Z_OK) {
    err = name + ": deflate failed";
    return false;
  }
  std::vector<uint8_t> chunk(kChunk), packed(kChunk);
  uint64_t start = out.end;
  bool ok = read_content(s, name, h, chunk, err, [&](size_t n) {
    z.next_in = chunk.data();
    z.avail_in = static_cast<uInt>(n);
    int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
    int zrc = Z_OK;
    do {  // until deflate has taken the whole chunk, or has finished the stream at the end
      z.next_out = packed.data();
      z.avail_out = static_cast<uInt>(packed.size());
      zrc = deflate(&z, flush);
      // Z_BUF_ERROR is let through: it only means no progress was possible, as when the previous
      // round filled `packed` exactly and nothing was left to emit.
      if (zrc == Z_STREAM_ERROR) {
        err = name + ": deflate failed";
        return false;
      }
      if (!append_bytes(out, packed.data(), packed.size() - z.avail_out, err)) return false;
    } while (z.avail_out == 0 || (flush == Z_FINISH && zrc != Z_STREAM_END));
    return true;
  });
  // Reached on failure as well, since the callback's errors return through read_content.
  deflateEnd(&z);
  h.blob = out.end - start;
  return ok;
}

}  // namespace

bool append_bytes(ArchiveOut& out, const void* data, size_t n, std::string& err) {
  if (!put_at(out, out.end, data, n, err)) return false;
  out.end += n;
  return true;
}

bool append_entry(ArchiveOut& out, EntryHeader& h, EntrySource& source,
                  const std::string& source_name, int level, int ecc, std::string& err) {
  // The header holds the path length in two bytes.
  if (h.path.size() > 0xffff) {
    err = h.path + ": path too long for the container";
    return false;
  }
  h.level = h.type == EntryType::directory ? 0 : static_cast<uint8_t>(level);
  h.ecc = static_cast<uint8_t>(ecc);
  uint8_t raw[kEntryHeaderBytes] = {};  // written again once the sizes are known
  const uint64_t header_at = out.end;
  if (!append_bytes(out, raw, sizeof raw, err) ||
      !append_bytes(out, h.path.data(), h.path.size(), err)) {
    return false;
  }
  const uint64_t data_at = out.end;
  bool deflated = level > 0;
  if (deflated && !append_deflated(out, h, source, source_name, level, err)) return false;
  // A tie counts as no gain. Empty content, such as a directory's, always ends up here, because
  // even an empty deflate stream takes some bytes.
  if (deflated && h.blob >= h.original) {  // incompressible: stored as it is after all
    deflated = false;
    // The stored pass then overwrites the deflated bytes from the same offset.
    out.end = data_at;
    if (!rewind(source)) {
      err = source_name + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!deflated && !append_stored(out, h, source, source_name, err)) return false;
  h.flags = static_cast<uint8_t>(deflated ? h.flags | kFlagDeflated : h.flags & ~kFlagDeflated);

  int nsym = parity_symbols(ecc);
  if (nsym > 0) {
    h.flags |= kFlagParity;
    const uint64_t parity_at = data_at + h.blob;
    // Parity offsets are relative to the end of the blob, and put_at does not advance `out.end`;
    // that is done below once the stored size is known.
    bool ok = rs_protect_streamed(
        h.blob, nsym,
        [&](uint64_t at, uint8_t* bytes, size_t n) {
          return read_at(out, data_at + at, bytes, n, err);
        },
        [&](uint64_t at, const uint8_t* bytes, size_t n) {
          return put_at(out, parity_at + at, bytes, n, err);
        });
    if (!ok) return false;
  }
  // decode_entry_header checks the sizes with this same formula.
  h.stored = h.blob + rs_parity_bytes(h.blob, nsym);
  out.end = data_at + h.stored;
  encode_entry_header(h, raw);
  // Overwrites the blank header only after everything else has succeeded, without moving the end.
  return put_at(out, header_at, raw, sizeof raw, err);
}

}  // namespace zolvo
