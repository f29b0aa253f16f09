#include "app/hashing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>

#include "app/progress.h"
#include "app/rotational.h"
#include "app/sha256.h"
#include "app/threads.h"

// Same-size files are first told apart by their ends: a key over the first and the last
// kEndBytes. Only files whose size and key both collide with another file's are read whole, so
// files that differ early or late cost two small reads instead of a full SHA-256. Files of up
// to 2 * kEndBytes would be read whole by the look at their ends and are hashed at once.
// Full hashes are spread over the worker threads, largest first so that no big file starts
// last; records on a spinning disk that are not in memory are read by one thread per disk.

namespace {

constexpr int64_t kEndBytes = 4096;

// Opens the file for reading and checks that it is still the file the walk recorded.
int open_recorded(const char* path, FileId id, int64_t size, int& error) {
  // Non-blocking, so a file replaced by a pipe since the walk cannot hang the open.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode) || st.st_dev != id.device || st.st_ino != id.inode || st.st_size != size) {
    error = kHashFileChanged;
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

bool read_digest(int fd, int64_t size, Digest& out, int& error) {
  sha256_ctx ctx;
  sha256_init(ctx);
  uint8_t chunk[65536];
  int64_t total = 0;
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      return false;
    }
    if (got == 0) break;
    total += got;
    if (total > size) break;  // grown since the walk; no need to read the rest
    sha256_update(ctx, chunk, static_cast<size_t>(got));
    g_scan_counters.bytes_hashed.fetch_add(static_cast<uint64_t>(got), std::memory_order_relaxed);
  }
  if (total != size) {
    error = kHashFileChanged;
    return false;
  }
  sha256_final(ctx, out.bytes);
  return true;
}

bool read_exactly(int fd, uint8_t* buffer, size_t size, off_t offset, int& error) {
  while (size > 0) {
    ssize_t got = pread(fd, buffer, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error = got < 0 ? errno : kHashFileChanged;
      return false;
    }
    buffer += got;
    size -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

// A 64-bit key over both ends; equal ends give equal keys, and unequal keys prove the files
// differ. A collision of unequal ends only costs the full hashes it would have spared.
uint64_t ends_key(const uint8_t* bytes, size_t size) {
  uint64_t key = 0x9e3779b97f4a7c15ull ^ size;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    key = (key ^ word) * 0xff51afd7ed558ccdull;
    key ^= key >> 32;
  }
  for (; i < size; ++i) key = (key ^ bytes[i]) * 0x100000001b3ull;
  return key;
}

bool read_ends_key(const char* path, FileId id, int64_t size, uint64_t& key, int& error) {
  int fd = open_recorded(path, id, size, error);
  if (fd < 0) return false;
  uint8_t ends[2 * kEndBytes];
  bool ok = read_exactly(fd, ends, kEndBytes, 0, error) &&
            read_exactly(fd, ends + kEndBytes, kEndBytes, size - kEndBytes, error);
  close(fd);
  if (ok) key = ends_key(ends, sizeof ends);
  return ok;
}

void mark_failed(FileEntry& entry, int error) {
  entry.state = HashState::failed;
  entry.hash_error = static_cast<uint16_t>(error);
}

void hash_record(FileTable& table, uint32_t index) {
  FileEntry& entry = table.files[index];
  int error = 0;
  if (hash_file(entry.path, file_id(table, entry), entry.size, entry.digest, error)) entry.state = HashState::hashed;
  else mark_failed(entry, error);
}

// Calls task(i) for every position i of `order`, spread over `threads` threads. A record on a
// spinning disk whose pages are not all in memory waits for that disk's one reader, which takes
// such records in table order once the rest are done.
void read_records(const FileTable& table, const std::vector<uint32_t>& order, int threads,
                  const std::function<void(size_t)>& task) {
  std::vector<uint8_t> rotational(table.devices.size());
  for (size_t d = 0; d < table.devices.size(); ++d) rotational[d] = device_is_rotational(table.devices[d]);
  std::mutex mu;
  std::vector<std::vector<size_t>> waiting(table.devices.size());
  parallel_for(order.size(), threads, [&](size_t i) {
    const FileEntry& entry = table.files[order[i]];
    if (rotational[entry.device] && !file_cached(entry.path, entry.size)) {
      std::lock_guard<std::mutex> lock(mu);
      waiting[entry.device].push_back(i);
      return;
    }
    task(i);
  });
  std::vector<std::vector<size_t>*> disks;
  for (std::vector<size_t>& positions : waiting) {
    if (positions.empty()) continue;
    std::sort(positions.begin(), positions.end(), [&](size_t a, size_t b) { return order[a] < order[b]; });
    disks.push_back(&positions);
  }
  parallel_for(disks.size(), threads, [&](size_t d) {
    for (size_t i : *disks[d]) task(i);
  });
}

// Of the records in `indices`, those that cannot be ruled out by their ends: every record of a
// size of at most 2 * kEndBytes, and every record whose size and key another record shares.
// Records whose ends could not be read are marked failed here.
std::vector<uint32_t> needing_full_hash(FileTable& table, const std::vector<uint32_t>& indices, int threads) {
  std::vector<uint64_t> keys(indices.size());
  std::vector<uint8_t> read_ok(indices.size(), 1);
  std::vector<uint32_t> large;  // positions in `indices` worth a look at the ends
  for (uint32_t i = 0; i < indices.size(); ++i)
    if (table.files[indices[i]].size > 2 * kEndBytes) large.push_back(i);
  std::vector<uint32_t> large_records(large.size());
  for (size_t i = 0; i < large.size(); ++i) large_records[i] = indices[large[i]];
  read_records(table, large_records, threads, [&](size_t i) {
    FileEntry& entry = table.files[large_records[i]];
    int error = 0;
    if (!read_ends_key(entry.path, file_id(table, entry), entry.size, keys[large[i]], error)) {
      mark_failed(entry, error);
      read_ok[large[i]] = 0;
    }
  });

  std::vector<uint32_t> full;
  std::vector<std::pair<uint64_t, uint32_t>> run;  // (key, index) of one size
  for (size_t begin = 0; begin < indices.size();) {
    int64_t size = table.files[indices[begin]].size;
    size_t end = begin;
    run.clear();
    for (; end < indices.size() && table.files[indices[end]].size == size; ++end)
      if (read_ok[end]) run.push_back({keys[end], indices[end]});
    begin = end;
    if (size <= 2 * kEndBytes) {
      for (const auto& [key, index] : run) full.push_back(index);
      continue;
    }
    std::sort(run.begin(), run.end());
    for (size_t i = 0; i < run.size(); ++i) {
      bool shared = (i > 0 && run[i - 1].first == run[i].first) ||
                    (i + 1 < run.size() && run[i + 1].first == run[i].first);
      if (shared) full.push_back(run[i].second);
    }
  }
  return full;
}

}  // namespace

bool hash_file(const char* path, FileId id, int64_t size, Digest& out, int& error) {
  int fd = open_recorded(path, id, size, error);
  if (fd < 0) return false;
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  bool ok = read_digest(fd, size, out, error);
  close(fd);
  return ok;
}

void hash_records(FileTable& table, const std::vector<uint32_t>& indices) {
  const int threads = thread_count();
  std::vector<uint32_t> full = needing_full_hash(table, indices, threads);
  uint64_t bytes = 0;
  for (uint32_t index : full) bytes += static_cast<uint64_t>(table.files[index].size);
  g_scan_counters.bytes_to_hash.fetch_add(bytes, std::memory_order_relaxed);
  std::stable_sort(full.begin(), full.end(),
                   [&](uint32_t a, uint32_t b) { return table.files[a].size > table.files[b].size; });
  read_records(table, full, threads, [&](size_t i) { hash_record(table, full[i]); });
}

std::string hash_error_text(int error) {
  if (error == kHashFileChanged) return "changed while it was read";
  return std::strerror(error);
}
