// SHA-256 (FIPS 180-4), the program's own implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct sha256_ctx {
  uint32_t state[8];    // chaining words
  uint64_t total;       // bytes fed so far
  uint8_t block[64];    // partial block waiting for more input
  uint64_t pending;     // bytes waiting in `block`
};

using Sha256Digest = uint8_t[32];

void sha256_init(sha256_ctx& ctx);
// Compresses one 64-byte block into the chaining words.
void sha256_block(uint32_t state[8], const uint8_t block[64]);
void sha256_update(sha256_ctx& ctx, const void* data, size_t size);
void sha256_final(sha256_ctx& ctx, Sha256Digest out);

// 64 lower-case hexadecimal digits.
std::string sha256_hex(const Sha256Digest digest);
