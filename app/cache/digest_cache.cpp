#include "app/cache/digest_cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "app/base/descriptor.h"
#include "app/base/fmt.h"
#include "fileio/make_parents.h"

void (*g_before_cache_rename)(const char* temporary) = nullptr;

namespace {

// Another run writes a cache in moments; one that holds the lock longer is stuck, and this run
// leaves the cache to it rather than wait with its report.
constexpr auto kLockPatience = std::chrono::seconds(2);

bool take_lock(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// No cache and no lock beside it: no run has written one here yet, and a first use has nothing to
// warn about. A cache that is gone while its lock stays is worth the line.
bool never_written(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) != 0 && errno == ENOENT &&
         lstat((path + ".lock").c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

DigestCache::DigestCache(std::string path, uint64_t most_entries)
    : path_(std::move(path)), most_entries_(most_entries), today_(days_since_epoch()) {}

void DigestCache::load(std::vector<std::string>& errors) {
  std::string reason;
  CacheRead read = read_cache_file(path_, today_, contents_, loaded_, reason);
  if (read == CacheRead::loaded) return;
  if (!never_written(path_))
    errors.push_back(
        fmt("twinsift: ignoring the digest cache %s: %s", path_.c_str(), reason.c_str()));
  replaceable_ = read == CacheRead::replaceable;
  changed_ = true;  // rewritten, whole, even when this run adds nothing
}

const Digest* DigestCache::find(const FileStatus& status) {
  int device = find_device(contents_, status.device);
  if (device < 0) return nullptr;
  int64_t position = find_entry(contents_, static_cast<uint32_t>(device), status.inode);
  if (position < 0 || contents_.entries[position].age() == kGone) return nullptr;
  StoredEntry& entry = contents_.entries[position];
  const uint32_t age = entry.age();
  entry.set_age(entry_matches(entry, status) ? 0 : kGone);
  if (entry.age() != age) {
    touched_.push_back(static_cast<uint32_t>(position));
    changed_ = true;
  }
  return entry.age() == 0 ? &entry.digest : nullptr;
}

void DigestCache::put(const FileStatus& status, const Digest& digest) {
  int device = add_device(contents_, status.device);
  StoredEntry entry;
  if (device < 0 || !pack_entry(status, static_cast<uint32_t>(device), digest, entry)) return;
  touched_.push_back(store_entry(contents_, entry));
  changed_ = true;
}

void DigestCache::reserve(size_t more) {
  contents_.entries.reserve(contents_.entries.size() + more);
}

size_t DigestCache::entries() const {
  return entries_to_write(contents_, kMostDaysUnseen, most_entries_);
}

// What this run changed, laid over what another run wrote since the load.
void DigestCache::merge_into(CacheContents& newer) const {
  for (uint32_t position : touched_) {
    StoredEntry entry = contents_.entries[position];
    int device = add_device(newer, contents_.devices[entry.device()]);
    if (device < 0) continue;
    entry.set_device(static_cast<uint32_t>(device));
    int64_t there = find_entry(newer, entry.device(), entry.inode);
    if (entry.age() != kGone || there >= 0) store_entry(newer, entry);
  }
}

bool DigestCache::write_locked(std::string& reason) {
  ov_make_parent_dirs(path_, 0700);
  Descriptor lock(open((path_ + ".lock").c_str(),
                       O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
  if (!lock.valid()) {
    reason = fmt("%s.lock: %s", path_.c_str(), std::strerror(errno));
    return false;
  }
  if (!take_lock(lock.get())) {
    reason = "another run holds its lock";
    return false;
  }
  CacheContents newer;
  const CacheContents* written = &contents_;
  if (!(mark_at(path_) == loaded_)) {
    FileMark mark;
    std::string ignored;
    if (read_cache_file(path_, today_, newer, mark, ignored) == CacheRead::keep_out) {
      reason = "something else has taken its place";
      return false;
    }
    merge_into(newer);
    written = &newer;
  }
  return write_replacing(*written, reason);
}

bool DigestCache::write_replacing(const CacheContents& contents, std::string& reason) const {
  const std::string temporary = path_ + ".tmp";
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  Descriptor out(open(temporary.c_str(), flags, 0600));
  // Under the lock, a file there is what a run killed while writing left.
  if (!out.valid() && errno == EEXIST && is_own_leftover(temporary) &&
      unlink(temporary.c_str()) == 0)
    out = Descriptor(open(temporary.c_str(), flags, 0600));
  if (!out.valid()) {
    reason = fmt("%s: %s", temporary.c_str(), std::strerror(errno));
    return false;
  }
  // No fsync: a file cut short by a crash fails its checksum, and it is only a cache.
  bool done = write_cache_file(out.get(), contents, today_, kMostDaysUnseen, most_entries_);
  int error = errno;
  out.reset();
  if (done && g_before_cache_rename) g_before_cache_rename(temporary.c_str());
  if (done && rename(temporary.c_str(), path_.c_str()) != 0) {
    done = false;
    error = errno;
  }
  if (!done) {
    unlink(temporary.c_str());
    reason = std::strerror(error);
  }
  return done;
}

void DigestCache::save(std::vector<std::string>& errors) {
  if (!changed_ || !replaceable_) return;
  std::string reason;
  if (!write_locked(reason))
    errors.push_back(
        fmt("twinsift: cannot write the digest cache %s: %s", path_.c_str(), reason.c_str()));
}
