// What a file system's block device says of itself: whether it spins, where parallel reads cost
// seeks instead of saving time, and how much one request for read-ahead brings in.
#pragma once

#include <cstdint>

// True when the block device behind `device` (a st_dev value) reports itself rotational.
// Devices without a block queue (tmpfs, network and fuse file systems) count as not rotational.
bool device_is_rotational(uint64_t device);


// The most bytes the system reads ahead for one request on `device`: the larger of its
// read-ahead window and its largest request, since the system cuts a longer request for
// read-ahead to that. 128 KiB, the system's default window, where the device does not tell.
int64_t device_read_window(uint64_t device);
