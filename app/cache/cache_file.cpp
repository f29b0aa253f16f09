/*
 * Loads the cache's file into CacheContents and writes it back. A read checks the kind and owner
 * of the file, then the header, the size, the checksum and the device indexes, and its outcome
 * tells the caller whether the file may be replaced. A write picks entries by age through
 * select_entries, sends devices and entries out while the checksum grows, and puts the header in
 * front at the end. Both sides must feed the checksum in the same order: header, devices, entries.
 */
#include "app/cache/cache_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <utility>

#include "app/base/descriptor.h"
#include "fileio/output_target.h"
#include "fileio/write_all.h"

namespace {

constexpr int64_t kMostEntriesRead = int64_t{1} << 40;  // far past any file: no overflow below

FileMark mark_of(const struct stat& st) {
  return {true,
          static_cast<uint64_t>(st.st_dev),
          static_cast<uint64_t>(st.st_ino),
          st.st_size,
          st.st_mtim,
          st.st_ctim};
}

// Reads up to `size` bytes; the count read, short only at the end of the file, or -1.
ssize_t read_full(int fd, void* into, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = read(fd, static_cast<char*>(into) + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// A file that is not ours to replace: another kind of file, or another user's.
const char* foreign_owner(const struct stat& st) {
  if (const char* why = ov_not_regular_reason(st.st_mode)) return why;
  if (st.st_uid != geteuid()) return "it belongs to another user";
  return nullptr;
}

CacheRead keep_out(std::string& reason, const char* why) {
  reason = std::string(why) + "; it is left as it is";
  return CacheRead::keep_out;
}

CacheRead replaceable(std::string& reason, const char* why) {
  reason = why;
  return CacheRead::replaceable;
}

CacheRead read_body(int fd, const CacheHeader& header, int64_t file_size, int64_t today,
                    CacheContents& contents, std::string& reason) {
  if (header.version != kCacheVersion || header.byte_order != kByteOrderMark ||
      header.entry_bytes != sizeof(StoredEntry))
    return replaceable(reason, "it was written by another version");
  if (header.device_count > kMostDevices || header.entry_count >= kMostEntriesRead)
    return replaceable(reason, "it is damaged");
  // Two devices and three entries make 64 + 16 + 192 = 272 bytes. The exact size is required
  // before the vectors grow, so a damaged count does not ask for memory the file has no data for.
  const int64_t expected = static_cast<int64_t>(sizeof(CacheHeader) + header.device_count * 8 +
                                                header.entry_count * sizeof(StoredEntry));
  if (file_size < expected) return replaceable(reason, "it is truncated");
  if (file_size > expected) return replaceable(reason, "it is damaged");
  contents.devices.resize(header.device_count);
  contents.entries.resize(header.entry_count);
  const size_t device_bytes = contents.devices.size() * 8;
  const size_t entry_bytes = contents.entries.size() * sizeof(StoredEntry);
  for (auto [into, size] : {std::pair<void*, size_t>{contents.devices.data(), device_bytes},
                            {contents.entries.data(), entry_bytes}}) {
    ssize_t got = read_full(fd, into, size);
    if (got < 0) return replaceable(reason, std::strerror(errno));
    if (got != static_cast<ssize_t>(size)) return replaceable(reason, "it is truncated");
  }
  uint64_t key = cache_checksum(&header, offsetof(CacheHeader, checksum), kChecksumStart);
  key = cache_checksum(contents.devices.data(), device_bytes, key);
  key = cache_checksum(contents.entries.data(), entry_bytes, key);
  if (key != header.checksum) return replaceable(reason, "it is damaged");
  const int64_t days = std::max<int64_t>(0, today - header.saved_day);
  for (StoredEntry& entry : contents.entries) {
    // write_cache_file uses this index on its device vectors without checking it.
    if (entry.device() >= header.device_count) return replaceable(reason, "it is damaged");
    // Ages stop at 254, one below kGone: an entry of age 10 from a file saved 300 days ago gets
    // 254, not 310, which would not fit the eight-bit field.
    entry.set_age(static_cast<uint32_t>(std::min<int64_t>(entry.age() + days, kGone - 1)));
  }
  index_entries(contents);
  return CacheRead::loaded;
}

// Which entries are written: every one seen within the days, but no more than the bound, the
// most recently seen first. All of age below `cut_age` and the first `of_cut_age` of that age.
struct Selection {
  uint32_t cut_age = 0;
  uint64_t of_cut_age = 0;
  uint64_t total = 0;
};

// Counts the entries of each age, then takes whole ages from the youngest up until `most` is
// reached. With 5, 4 and 6 entries of ages 0, 1 and 2 and `most` 7, age 0 gives 5 and age 1 gives
// 2, so cut_age is 1 and of_cut_age 2. `most_days` has to stay below kGone, or dropped entries
// would count as well.
Selection select_entries(const CacheContents& contents, uint32_t most_days, uint64_t most) {
  std::vector<uint64_t> by_age(most_days + 1, 0);
  for (const StoredEntry& entry : contents.entries)
    if (entry.age() <= most_days) ++by_age[entry.age()];
  Selection chosen;
  for (uint32_t age = 0; age <= most_days; ++age) {
    chosen.cut_age = age;
    chosen.of_cut_age = std::min(by_age[age], most - chosen.total);
    chosen.total += chosen.of_cut_age;
    if (chosen.of_cut_age < by_age[age] || chosen.total == most) break;
  }
  return chosen;
}

}  // namespace

bool FileMark::operator==(const FileMark& other) const {
  return exists == other.exists && device == other.device && inode == other.inode &&
         size == other.size && mtime.tv_sec == other.mtime.tv_sec &&
         mtime.tv_nsec == other.mtime.tv_nsec && ctime.tv_sec == other.ctime.tv_sec &&
         ctime.tv_nsec == other.ctime.tv_nsec;
}

FileMark mark_at(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? mark_of(st) : FileMark{};
}

CacheRead read_cache_file(const std::string& path, int64_t today, CacheContents& contents,
                          FileMark& mark, std::string& reason) {
  contents = {};
  mark = {};
  // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps it from waiting for a writer on
  // a FIFO. Once open, the file is checked through its descriptor, so the checks concern the very
  // file that is read.
  Descriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st;
  if (!fd.valid()) {
    // Kept now, because lstat may overwrite errno.
    const int error = errno;
    // A link, or another user's file that cannot be opened, ends up here; it must be kept out, not
    // reported as replaceable.
    if (lstat(path.c_str(), &st) == 0) {
      mark = mark_of(st);
      if (const char* why = foreign_owner(st)) return keep_out(reason, why);
    }
    return replaceable(reason, std::strerror(error));
  }
  if (fstat(fd.get(), &st) != 0) return replaceable(reason, std::strerror(errno));
  mark = mark_of(st);
  if (const char* why = foreign_owner(st)) return keep_out(reason, why);
  CacheHeader header;
  ssize_t got = read_full(fd.get(), &header, sizeof header);
  if (got < 0) return replaceable(reason, std::strerror(errno));
  // An empty file, or one that ends within the header, is a cache that lost its end.
  const size_t magic = std::min<size_t>(static_cast<size_t>(got), sizeof kCacheMagic);
  // Only the bytes read are compared: an empty file passes with none and then counts as truncated,
  // hence replaceable, while one wrong byte means keep out.
  if (std::memcmp(&header, kCacheMagic, magic) != 0)
    return keep_out(reason, "it is not a digest cache");
  if (got < static_cast<ssize_t>(sizeof header)) return replaceable(reason, "it is truncated");
  CacheRead outcome = read_body(fd.get(), header, st.st_size, today, contents, reason);
  // read_body may fail after it has filled the vectors, so entries that did not pass its checks
  // are dropped.
  if (outcome != CacheRead::loaded) contents = {};
  return outcome;
}

uint64_t entries_to_write(const CacheContents& contents, uint32_t most_days,
                          uint64_t most_entries) {
  return select_entries(contents, most_days, most_entries).total;
}

bool write_cache_file(int fd, const CacheContents& contents, int64_t today, uint32_t most_days,
                      uint64_t most_entries) {
  const Selection chosen = select_entries(contents, most_days, most_entries);
  // Tells whether an entry is among the chosen, counting those of cut_age as it goes. Both loops
  // below start that count at 0 and take the entries in the same order, so they pick the same
  // ones, as many as header.entry_count says.
  auto written = [&](const StoredEntry& entry, uint64_t& of_cut_age) {
    if (entry.age() < chosen.cut_age) return true;
    if (entry.age() != chosen.cut_age || of_cut_age == chosen.of_cut_age) return false;
    ++of_cut_age;
    return true;
  };
  // Only the devices that written entries lie on, renumbered in their order.
  std::vector<uint32_t> renumbered(contents.devices.size(), kMostDevices);
  std::vector<uint64_t> devices;
  uint64_t of_cut_age = 0;
  for (const StoredEntry& entry : contents.entries)
    if (written(entry, of_cut_age) && renumbered[entry.device()] == kMostDevices) {
      // kMostDevices, which no stored index reaches, marks a device not met yet. If the first
      // written entry lies on device 2 and the next on device 0, these become 0 and 1.
      renumbered[entry.device()] = static_cast<uint32_t>(devices.size());
      devices.push_back(contents.devices[entry.device()]);
    }

  CacheHeader header{};
  std::memcpy(header.magic, kCacheMagic, sizeof header.magic);
  header.version = kCacheVersion;
  header.byte_order = kByteOrderMark;
  header.entry_bytes = sizeof(StoredEntry);
  header.device_count = static_cast<uint32_t>(devices.size());
  header.entry_count = chosen.total;
  header.saved_day = today;
  // Covers the header up to its checksum field, so the fields before it must be final by now.
  uint64_t key = cache_checksum(&header, offsetof(CacheHeader, checksum), kChecksumStart);
  // The header goes last, once the checksum is known: until then the file does not read as a
  // whole cache.
  if (lseek(fd, sizeof header, SEEK_SET) < 0) return false;
  key = cache_checksum(devices.data(), devices.size() * 8, key);
  if (!ov_write_all(fd, devices.data(), devices.size() * 8)) return false;
  std::vector<StoredEntry> chunk;
  constexpr size_t kChunk = 16384;
  chunk.reserve(kChunk);
  of_cut_age = 0;
  auto flush = [&] {
    // The checksum is carried from chunk to chunk, while read_body takes all entries in one call;
    // both must come to the same value.
    key = cache_checksum(chunk.data(), chunk.size() * sizeof(StoredEntry), key);
    bool ok = ov_write_all(fd, chunk.data(), chunk.size() * sizeof(StoredEntry));
    chunk.clear();
    return ok;
  };
  for (const StoredEntry& entry : contents.entries) {
    if (!written(entry, of_cut_age)) continue;
    StoredEntry out = entry;
    out.set_device(renumbered[entry.device()]);
    chunk.push_back(out);
    if (chunk.size() == kChunk && !flush()) return false;
  }
  if (!flush()) return false;
  header.checksum = key;
  return pwrite(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
}

bool is_own_leftover(const std::string& path) {
  Descriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st;
  if (!fd.valid() || fstat(fd.get(), &st) != 0 || foreign_owner(st)) return false;
  char start[sizeof kCacheMagic];
  // A file shorter than the magic is judged on the bytes it has, and an empty one counts as a
  // leftover, since all_of over no bytes is true.
  ssize_t got = read_full(fd.get(), start, sizeof start);
  // The header is written last: until then the file begins with zeros.
  return got >= 0 && (std::all_of(start, start + got, [](char c) { return c == 0; }) ||
                      std::memcmp(start, kCacheMagic, static_cast<size_t>(got)) == 0);
}

// The day changes at midnight UTC: 86399 seconds is day 0, 86400 is day 1.
int64_t days_since_epoch() { return static_cast<int64_t>(std::time(nullptr)) / 86400; }
