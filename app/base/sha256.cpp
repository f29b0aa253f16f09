/*
 * Computes SHA-256 digests of data fed in pieces and turns them into hexadecimal text. A context
 * goes through sha256_init, then sha256_update as often as needed, then sha256_final once; it
 * needs sha256_init again before another message. Between updates the context keeps the tail that
 * does not fill a block, and the final step pads it. Compression goes through one function pointer
 * that all contexts share.
 */
#include "app/base/sha256.h"

#include <algorithm>
#include <cstring>

#include "app/base/sha256_blocks.h"

// One constant per round; sha256_blocks_sha_ni loads the same table four at a time, so both
// compressors depend on its order.
extern const uint32_t K256[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

namespace {

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined.
constexpr uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

uint32_t load_be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void store_be32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

using BlocksFn = void (*)(uint32_t state[8], const uint8_t* blocks, size_t count);

BlocksFn best_blocks() {
  return sha256_sha_ni_supported() ? sha256_blocks_sha_ni : sha256_blocks_portable;
}

// Chosen once at start-up; only tests and benchmarks switch it afterwards.
BlocksFn g_sha256_blocks = best_blocks();

}  // namespace

bool sha256_path_available(Sha256Path path) {
  return path == Sha256Path::portable || sha256_sha_ni_supported();
}

bool sha256_use_path(Sha256Path path) {
  if (!sha256_path_available(path)) return false;
  g_sha256_blocks = path == Sha256Path::portable ? sha256_blocks_portable : sha256_blocks_sha_ni;
  return true;
}

Sha256Path sha256_active_path() {
  return g_sha256_blocks == sha256_blocks_portable ? Sha256Path::portable : Sha256Path::sha_ni;
}

const char* sha256_path_name(Sha256Path path) {
  return path == Sha256Path::portable ? "portable" : "sha-ni";
}

void sha256_init(sha256_ctx& ctx) {
  static constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(ctx.state, kInitial, sizeof kInitial);
  ctx.total = 0;
  ctx.pending = 0;
}

void sha256_block(uint32_t state[8], const uint8_t block[64]) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i) w[i] = load_be32(block + 4 * i);
  // The 16 message words are stretched to 64, each new one built from words 2, 7, 15 and 16 places
  // back.
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t t1 =
        h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K256[i] + w[i];
    uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // Every word moves down one place; only a and e get newly mixed values, so the order of these
    // assignments matters.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // The state from before the block is added back in, which chains the blocks together.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

void sha256_blocks_portable(uint32_t state[8], const uint8_t* blocks, size_t count) {
  for (; count > 0; --count, blocks += 64) sha256_block(state, blocks);
}

void sha256_update(sha256_ctx& ctx, const void* data, size_t size) {
  const uint8_t* in = static_cast<const uint8_t*>(data);
  ctx.total += size;
  // With 60 bytes pending and 100 coming in, 4 complete the block, 64 are compressed in place and
  // 32 become the new tail.
  if (ctx.pending) {
    size_t take = std::min<size_t>(64 - ctx.pending, size);
    std::memcpy(ctx.block + ctx.pending, in, take);
    ctx.pending += take;
    in += take;
    size -= take;
    if (ctx.pending < 64) return;
    g_sha256_blocks(ctx.state, ctx.block, 1);
    ctx.pending = 0;
  }
  // Whole blocks straight from the caller's buffer, without the copy.
  size_t whole = size / 64;
  if (whole) g_sha256_blocks(ctx.state, in, whole);
  in += whole * 64;
  size -= whole * 64;
  // Fewer than 64 bytes are left here, so sha256_final has room for its marker byte.
  std::memcpy(ctx.block, in, size);
  ctx.pending = size;
}

void sha256_final(sha256_ctx& ctx, Digest& out) {
  uint64_t bits = ctx.total * 8;
  ctx.block[ctx.pending++] = 0x80;
  // The length needs the last 8 bytes of a block. A 55-byte tail plus the marker makes 56 and
  // fits; a 56-byte tail makes 57, so this block is zero-filled and compressed, and the length
  // goes into another.
  if (ctx.pending > 56) {
    std::memset(ctx.block + ctx.pending, 0, 64 - ctx.pending);
    g_sha256_blocks(ctx.state, ctx.block, 1);
    ctx.pending = 0;
  }
  std::memset(ctx.block + ctx.pending, 0, 56 - ctx.pending);
  // The length in bits, highest byte first: a 3-byte message puts 24 in block[63] and 0 in the
  // seven bytes before it.
  for (int i = 0; i < 8; ++i) ctx.block[56 + i] = uint8_t(bits >> (56 - 8 * i));
  g_sha256_blocks(ctx.state, ctx.block, 1);
  for (int i = 0; i < 8; ++i) store_be32(out.bytes + 4 * i, ctx.state[i]);
}

std::string digest_hex(const Digest& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex(64, '0');
  for (int i = 0; i < 32; ++i) {
    // High half first: byte 0xa5 becomes "a5".
    hex[2 * i] = kDigits[digest.bytes[i] >> 4];
    hex[2 * i + 1] = kDigits[digest.bytes[i] & 15];
  }
  return hex;
}
