#include "app/reads/file_reads.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/base/bytes_key.h"
#include "app/base/descriptors.h"
#include "app/base/open_below.h"
#include "app/base/run_stop.h"
#include "app/base/scan_counters.h"

namespace {

constexpr size_t kChunk = kDigestChunk;
// A compare of large files reads whole chunks, which halves its system calls against half chunks
// and makes it a quarter faster; files of up to kSmallCompareBytes (many, on a tree of small
// files) are compared in half chunks, so that the workers' stacks keep fewer pages.
constexpr int64_t kSmallCompareBytes = 1 << 20;
constexpr int64_t kSequentialAdviceBytes = 128 * 1024;
// The block a read past the page cache reads: aligned as such reads must be on any common disk.
constexpr int64_t kDirectBlock = 4096;
// A file checked against bytes in memory is read in small pieces: the caller's stack already
// holds the bytes.
constexpr int64_t kHoldsPiece = 16384;

// True when every page of bytes [offset, offset + size) of the open file `fd` is in the page
// cache; false when they are not or that cannot be told.
bool range_cached(int fd, off_t offset, size_t size) {
  if (size == 0) return true;
  const off_t page = sysconf(_SC_PAGESIZE);
  const off_t start = offset / page * page;
  const size_t span = static_cast<size_t>(offset - start) + size;
  // Mapping touches no page; mincore only asks which ones are resident.
  void* map = mmap(nullptr, span, PROT_READ, MAP_SHARED, fd, start);
  if (map == MAP_FAILED) return false;
  const size_t pages = (span + static_cast<size_t>(page) - 1) / static_cast<size_t>(page);
  unsigned char resident[64];
  bool cached = pages <= sizeof resident && mincore(map, span, resident) == 0;
  for (size_t i = 0; cached && i < pages; ++i) cached = resident[i] & 1;
  munmap(map, span);
  return cached;
}

// One read at `offset` (-1: the file position); a cache-only one only from the page cache. A
// non-waiting read also gives up when a cached page is merely locked, for instance by another
// thread reading the same file; then the pages are asked for, and only when they are not in
// memory does the read count as having to wait for the disk. After a stop request it reads
// nothing and fails with ECANCELED, so that no long file holds a stopped scan up.
ssize_t read_some(int fd, void* buffer, size_t size, off_t offset, ReadMode mode,
                  ReadError& error) {
  iovec io{buffer, size};
  for (;;) {
    if (stop_requested()) {
      error = ReadError::system(ECANCELED);
      return -1;
    }
    ssize_t got = preadv2(fd, &io, 1, offset, mode == ReadMode::cache_only ? RWF_NOWAIT : 0);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (mode == ReadMode::cache_only && (errno == EAGAIN || errno == EOPNOTSUPP)) {
      off_t at = offset >= 0 ? offset : lseek(fd, 0, SEEK_CUR);
      if (at >= 0 && range_cached(fd, at, size)) {
        mode = ReadMode::may_wait;
        continue;
      }
      error = ReadError::would_block();
      return -1;
    }
    error = ReadError::system(errno);
    return -1;
  }
}

bool read_at(int fd, uint8_t* buffer, size_t size, off_t offset, ReadMode mode, ReadError& error) {
  while (size > 0) {
    ssize_t got = read_some(fd, buffer, size, offset, mode, error);
    if (got < 0) return false;
    if (got == 0) {
      error = ReadError::changed();  // shorter than the walk saw
      return false;
    }
    buffer += got;
    size -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

bool digest_of_open(int fd, int64_t size, ReadMode mode, sha256_ctx& ctx, const DigestTap* tap,
                    Digest& out, ReadError& error) {
  uint8_t chunk[kChunk];
  for (int64_t total = static_cast<int64_t>(ctx.total);;) {
    int64_t left = size - total;
    // Reads end on chunk boundaries, where the tap may take the state. The read that should
    // reach the end asks for one byte more, so a file that holds more than the walk saw (it
    // grew, or claims a size it does not have) is caught without another call.
    size_t want = static_cast<size_t>(std::min<int64_t>(kChunk - total % kChunk, left + 1));
    ssize_t got = read_some(fd, chunk, want, total, mode, error);
    if (got < 0) return false;
    if (got > left || (got == 0 && left > 0)) {
      error = ReadError::changed();  // longer or shorter than the walk saw
      return false;
    }
    if (got == 0) break;
    total += got;
    sha256_update(ctx, chunk, static_cast<size_t>(got));
    count_bytes_read(static_cast<uint64_t>(got));
    if (total == size && static_cast<size_t>(got) < want) break;  // a short read at the end
    if (tap && total < size && total % tap->interval == 0) tap->publish(ctx);
  }
  sha256_final(ctx, out);
  return true;
}

// True when nothing follows the first `size` bytes.
bool ends_at(int fd, int64_t size, ReadMode mode, ReadError& error) {
  uint8_t byte;
  ssize_t got = read_some(fd, &byte, 1, size, mode, error);
  if (got == 0) return true;
  if (got > 0) error = ReadError::changed();
  return false;
}

// Compares two open files from `from` to the end in pieces of kPiece bytes, as FileReader::compare.
template <size_t kPiece>
Comparison compare_open(int fd_a, int fd_b, int64_t size, int64_t from, ReadMode mode) {
  uint8_t piece_a[kPiece], piece_b[kPiece];
  Comparison answer{Comparison::Outcome::failed, 0, {}};
  for (int64_t offset = from; offset < size; offset += kPiece) {
    size_t want = static_cast<size_t>(std::min<int64_t>(kPiece, size - offset));
    if (!read_at(fd_a, piece_a, want, offset, mode, answer.error) ||
        !read_at(fd_b, piece_b, want, offset, mode, answer.error))
      return answer;
    count_bytes_read(want);
    if (std::memcmp(piece_a, piece_b, want) != 0) {
      answer.outcome = Comparison::Outcome::differ;
      answer.differs_at = offset;
      return answer;
    }
  }
  // A copy that has grown since the walk is not a copy of `size` bytes.
  if (ends_at(fd_a, size, mode, answer.error) && ends_at(fd_b, size, mode, answer.error))
    answer.outcome = Comparison::Outcome::same;
  return answer;
}

}  // namespace

FileReader::FileReader(const std::string& dir)
    : root_fd_(retry_after_shortage(
          [&] { return open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); })),
      root_prefix_(dir + "/") {}

FileReader::~FileReader() {
  if (root_fd_ >= 0) close(root_fd_);
}

// Opens the file for reading and checks that it is still the file the walk recorded.
int FileReader::open_recorded(const RecordedFile& file, ReadError& error, Shortage shortage) const {
  // Non-blocking, so a file replaced by a pipe since the walk cannot hang the open.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const char* path = file.path;
  const size_t prefix = root_prefix_.size();
  auto attempt = [&] {
    if (root_fd_ >= 0 && std::strncmp(path, root_prefix_.c_str(), prefix) == 0 &&
        path[prefix] != '\0')
      return open_below(root_fd_, path + prefix, kFlags);
    return open(path, kFlags);
  };
  int fd = shortage == Shortage::wait ? open_waiting(attempt) : open_counted(attempt);
  if (fd < 0) {
    error = ReadError::system(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = ReadError::system(errno);
  } else if (!S_ISREG(st.st_mode) || st.st_dev != file.id.device || st.st_ino != file.id.inode ||
             st.st_size != file.size) {
    error = ReadError::changed();
  } else {
    return fd;
  }
  give_back_descriptor(fd);
  return -1;
}

bool FileReader::digest(const RecordedFile& file, ReadMode mode, Digest& out,
                        ReadError& error) const {
  sha256_ctx ctx;
  sha256_init(ctx);
  return continue_digest(file, mode, ctx, nullptr, out, error);
}

bool FileReader::continue_digest(const RecordedFile& file, ReadMode mode, sha256_ctx ctx,
                                 const DigestTap* tap, Digest& out, ReadError& error) const {
  int fd = open_recorded(file, error, Shortage::wait);
  if (fd < 0) return false;
  // Larger read-ahead pays only for files longer than the default window.
  if (file.size > kSequentialAdviceBytes) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  bool ok = digest_of_open(fd, file.size, mode, ctx, tap, out, error);
  give_back_descriptor(fd);
  return ok;
}

bool FileReader::read_small(const RecordedFile& file, ReadMode mode, uint8_t* bytes,
                            ReadError& error) const {
  int fd = open_recorded(file, error, Shortage::wait);
  if (fd < 0) return false;
  // Asking for one byte more than the walk saw catches a longer file in the same call; a read
  // that comes back short at the recorded size has met the end (short reads elsewhere, as
  // reads from the page cache alone give, are just continued).
  const size_t want = static_cast<size_t>(file.size) + 1;
  size_t done = 0;
  bool ok = true;
  for (;;) {
    size_t asked = want - done;
    ssize_t got = read_some(fd, bytes + done, asked, static_cast<off_t>(done), mode, error);
    if (got < 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(got);
    if (got == 0 || done == want || (done == want - 1 && static_cast<size_t>(got) < asked)) break;
  }
  if (ok && done != want - 1) {
    error = ReadError::changed();  // longer or shorter than the walk saw
    ok = false;
  }
  give_back_descriptor(fd);
  return ok;
}

bool FileReader::holds(const RecordedFile& file, const uint8_t* bytes, ReadMode mode) const {
  ReadError error;
  int fd = open_recorded(file, error, Shortage::wait);
  if (fd < 0) return false;
  uint8_t piece[kHoldsPiece];
  bool same = true;
  for (int64_t offset = 0; same && offset < file.size; offset += kHoldsPiece) {
    size_t want = static_cast<size_t>(std::min<int64_t>(kHoldsPiece, file.size - offset));
    same = read_at(fd, piece, want, offset, mode, error) &&
           std::memcmp(piece, bytes + offset, want) == 0;
  }
  same = same && ends_at(fd, file.size, mode, error);
  give_back_descriptor(fd);
  return same;
}

bool FileReader::ends_key(const RecordedFile& file, ReadMode mode, uint64_t& key,
                          ReadError& error) const {
  int fd = open_recorded(file, error, Shortage::wait);
  if (fd < 0) return false;
  uint8_t ends[2 * kEndBytes];
  bool ok = read_at(fd, ends, kEndBytes, 0, mode, error) &&
            read_at(fd, ends + kEndBytes, kEndBytes, file.size - kEndBytes, mode, error);
  give_back_descriptor(fd);
  if (ok) key = bytes_key(ends, sizeof ends);
  return ok;
}

Comparison FileReader::compare(const RecordedFile& a, const RecordedFile& b, int64_t from,
                               ReadMode mode) const {
  Comparison failed{Comparison::Outcome::failed, 0, {}};
  int fd_a = open_recorded(a, failed.error, Shortage::wait);
  if (fd_a < 0) return failed;
  // A thread must not wait for a descriptor while it holds one: when the second runs short the
  // compare fails, and the caller reads the file alone.
  int fd_b = open_recorded(b, failed.error, Shortage::fail);
  if (fd_b < 0) {
    give_back_descriptor(fd_a);
    return failed;
  }
  Comparison answer = compare_descriptors(fd_a, fd_b, a.size, from, mode);
  give_back_descriptor(fd_a);
  give_back_descriptor(fd_b);
  return answer;
}

int64_t FileReader::fetch(const RecordedFile& file, int64_t piece) const {
  ReadError error;
  int fd = open_recorded(file, error, Shortage::wait);
  if (fd < 0) return 0;
  for (int64_t offset = 0; offset < file.size; offset += piece)
    posix_fadvise(fd, offset, std::min(piece, file.size - offset), POSIX_FADV_WILLNEED);
  give_back_descriptor(fd);
  return file.size;
}

int64_t FileReader::fetch_ends(const RecordedFile& file) const {
  ReadError error;
  int fd = open_recorded(file, error, Shortage::wait);
  if (fd < 0) return 0;
  posix_fadvise(fd, 0, kEndBytes, POSIX_FADV_WILLNEED);
  posix_fadvise(fd, file.size - kEndBytes, kEndBytes, POSIX_FADV_WILLNEED);
  give_back_descriptor(fd);
  return 2 * kEndBytes;
}

bool FileReader::read_past_cache(const RecordedFile& file) const {
  ReadError error;
  int fd = open_recorded(file, error, Shortage::wait);
  if (fd < 0) return false;
  alignas(kDirectBlock) uint8_t block[kDirectBlock];
  const int flags = fcntl(fd, F_GETFL);
  const bool read =
      flags >= 0 && fcntl(fd, F_SETFL, flags | O_DIRECT) == 0 &&
      pread(fd, block, kDirectBlock, file.size / 2 / kDirectBlock * kDirectBlock) >= 0;
  give_back_descriptor(fd);
  return read;
}

Comparison compare_descriptors(int fd_a, int fd_b, int64_t size, int64_t from, ReadMode mode) {
  return size > kSmallCompareBytes ? compare_open<kChunk>(fd_a, fd_b, size, from, mode)
                                   : compare_open<kChunk / 2>(fd_a, fd_b, size, from, mode);
}

bool digest_descriptor(int fd, int64_t size, Digest& out, ReadError& error) {
  sha256_ctx ctx;
  sha256_init(ctx);
  return digest_of_open(fd, size, ReadMode::may_wait, ctx, nullptr, out, error);
}
