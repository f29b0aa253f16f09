// Reads on spinning disks: parallel reads there cost seeks instead of saving time, unless the
// bytes are already in memory.
#pragma once

#include <cstdint>

// True when the block device behind `device` (a st_dev value) reports itself rotational.
// Devices without a block queue (tmpfs, network and fuse file systems) count as not rotational.
bool device_is_rotational(uint64_t device);

// True when every page of the file at `path` (`size` bytes) is in the page cache, so reading it
// needs no disk. False when that cannot be told.
bool file_cached(const char* path, int64_t size);
