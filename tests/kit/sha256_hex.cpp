/*
 * Feeds the bytes through one init, update and final sequence, then formats the digest.
 */
#include "tests/kit/sha256_hex.h"

#include "app/base/sha256.h"

std::string sha256_hex(const std::string& bytes) {
  sha256_ctx ctx;
  sha256_init(ctx);
  sha256_update(ctx, bytes.data(), bytes.size());
  Digest digest;
  sha256_final(ctx, digest);
  return digest_hex(digest);
}
