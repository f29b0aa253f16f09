// SHA-256 (FIPS 180-4), the program's own implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

struct sha256_ctx {
  uint32_t state[8];  // chaining words
  uint64_t total;     // bytes fed so far
  uint8_t block[64];  // partial block waiting for more input
  uint64_t pending;   // bytes waiting in `block`
};

// A digest as its 32 bytes; the hexadecimal text is made only where it is shown.
struct Digest {
  uint8_t bytes[32];
  bool operator==(const Digest& other) const { return std::memcmp(bytes, other.bytes, 32) == 0; }
  bool operator<(const Digest& other) const { return std::memcmp(bytes, other.bytes, 32) < 0; }
};

void sha256_init(sha256_ctx& ctx);
// Compresses one 64-byte block into the chaining words.
void sha256_block(uint32_t state[8], const uint8_t block[64]);
void sha256_update(sha256_ctx& ctx, const void* data, size_t size);
void sha256_final(sha256_ctx& ctx, Digest& out);

// Which block compressor sha256_update uses. The fastest one this processor supports is chosen
// at start-up; both give the same digests, and tests and benchmarks switch to compare them.
enum class Sha256Path { portable, sha_ni };
bool sha256_path_available(Sha256Path path);
bool sha256_use_path(Sha256Path path);  // false, and nothing changes, when not available
Sha256Path sha256_active_path();
const char* sha256_path_name(Sha256Path path);

// 64 lower-case hexadecimal digits.
std::string digest_hex(const Digest& digest);
