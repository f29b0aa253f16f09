// What a file system's block device says of itself: whether it spins, where parallel reads cost
// seeks instead of saving time, and how much one request to it may carry.
#pragma once

#include <cstdint>

// True when the block device behind `device` (a st_dev value) reports itself rotational.
// Devices without a block queue (tmpfs, network and fuse file systems) count as not rotational.
bool device_is_rotational(uint64_t device);

// The most bytes one request to `device` carries (its largest request), 128 KiB where the device
// does not tell. Read ahead in pieces of this size, each piece goes to the device as one request;
// in pieces of its larger read-ahead window, each is cut into a full request and a remainder,
// and a disk that spins pays for each request.
int64_t device_request_bytes(uint64_t device);
