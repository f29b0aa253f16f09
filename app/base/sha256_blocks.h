// The block compressors behind sha256_update: the portable one and the one that uses the
// processor's SHA extensions. Both compress `count` consecutive 64-byte blocks.
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint32_t K256[64];

void sha256_blocks_portable(uint32_t state[8], const uint8_t* blocks, size_t count);

// Only to be called when sha256_sha_ni_supported() says so.
void sha256_blocks_sha_ni(uint32_t state[8], const uint8_t* blocks, size_t count);
bool sha256_sha_ni_supported();
