#include "app/engine/ctime_proof.h"

#include <linux/magic.h>

#include <algorithm>
#include <cstdint>

namespace {

// Not every kernel header names these.
constexpr uint32_t kNtfs3Magic = 0x7366746e;
constexpr uint32_t kNtfsMagic = 0x5346544e;
constexpr uint32_t kGfs2Magic = 0x01161970;
constexpr uint32_t kLustreMagic = 0x0bd00bd0;
constexpr uint32_t kOrangeFsMagic = 0x20030528;

constexpr uint32_t kNoProof[] = {
    MSDOS_SUPER_MAGIC, EXFAT_SUPER_MAGIC, kNtfs3Magic,      kNtfsMagic,       FUSE_SUPER_MAGIC,
    NFS_SUPER_MAGIC,   SMB_SUPER_MAGIC,   CIFS_SUPER_MAGIC, SMB2_SUPER_MAGIC, V9FS_MAGIC,
    CEPH_SUPER_MAGIC,  CODA_SUPER_MAGIC,  AFS_SUPER_MAGIC,  AFS_FS_MAGIC,     OCFS2_SUPER_MAGIC,
    kGfs2Magic,        kLustreMagic,      kOrangeFsMagic,
};

}  // namespace

struct timespec ctime_proof_limit(const struct timespec& walk_start) {
  // A change after the walk began is stamped no earlier than the clock's reading then, less one
  // of its ticks; a file system that keeps whole seconds stamps it at the start of its second.
  // So only a time before that second is sure to come before the walk.
  struct timespec tick {};
  clock_getres(kWalkClock, &tick);
  time_t second = walk_start.tv_sec - tick.tv_sec - (walk_start.tv_nsec < tick.tv_nsec ? 1 : 0);
  return {second, 0};
}

bool settled_before(const struct timespec& ctime, const struct timespec& limit) {
  return ctime.tv_sec != limit.tv_sec ? ctime.tv_sec < limit.tv_sec : ctime.tv_nsec < limit.tv_nsec;
}

bool ctime_kept_by_system(long fs_type) {
  return std::find(std::begin(kNoProof), std::end(kNoProof), static_cast<uint32_t>(fs_type)) ==
         std::end(kNoProof);
}

bool ctime_proves_unchanged(const struct stat& st, long fs_type, const struct timespec& limit,
                            const FileEntry& recorded) {
  return ctime_kept_by_system(fs_type) && settled_before(st.st_ctim, limit) &&
         st.st_size == recorded.size && st.st_mtim.tv_sec == recorded.mtime &&
         st.st_mtim.tv_nsec == recorded.mtime_nsec;
}
