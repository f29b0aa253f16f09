// When a file's status-change time vouches for its bytes. The system stamps every change of a
// file's bytes or status with it and nobody can set it back, so a file whose status last changed
// before the walk began, and still shows what the walk recorded, holds the bytes the scan read.
// Where that cannot be told, the deletion compares the bytes instead.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include "app/engine/file_table.h"

// The clock the walk's start is read from: the one the system stamps file times with.
constexpr clockid_t kWalkClock = CLOCK_REALTIME_COARSE;

// The time before which a status change surely came before a walk that began at `walk_start`.
struct timespec ctime_proof_limit(const struct timespec& walk_start);

// True when the status-change time `ctime` is before `limit`.
bool settled_before(const struct timespec& ctime, const struct timespec& limit);

// False for the file systems (a statfs type) whose status-change time proves nothing: those that
// derive it from the modification time, which anyone may set (FAT, exFAT, NTFS, FUSE), and those
// where another machine's clock stamps it (network and cluster file systems).
bool ctime_kept_by_system(long fs_type);

// True when the status `st` of a file on a file system of `fs_type` proves that the file still
// holds the bytes the scan read of `recorded` (whose identity the caller has checked): the file
// system keeps the times itself, and the status last changed before `limit` and shows what the
// walk recorded.
bool ctime_proves_unchanged(const struct stat& st, long fs_type, const struct timespec& limit,
                            const FileEntry& recorded);
