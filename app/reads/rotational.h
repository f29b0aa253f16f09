// Whether a file system sits on a spinning disk, where parallel reads cost seeks instead of
// saving time.
#pragma once

#include <cstdint>

// True when the block device behind `device` (a st_dev value) reports itself rotational.
// Devices without a block queue (tmpfs, network and fuse file systems) count as not rotational.
bool device_is_rotational(uint64_t device);

