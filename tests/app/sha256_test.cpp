/*
 * Feeds inputs with known digests to the hash in several piece sizes, so a digest that depends on
 * where the data is split fails. Each run takes a fresh context through init, the updates, final
 * and hex, in that order.
 */
#include "app/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// chunk must be above zero or the loop never advances. Three bytes in chunks of 7 make one update
// of 3, and empty data makes none, so final follows init directly.
std::string digest_of(const std::string& data, size_t chunk) {
  sha256_ctx ctx;
  sha256_init(ctx);
  for (size_t i = 0; i < data.size(); i += chunk) sha256_update(ctx, data.data() + i, std::min(chunk, data.size() - i));
  Sha256Digest d;
  sha256_final(ctx, d);
  return sha256_hex(d);
}

TEST(Sha256, StandardVectorsWhateverTheFeedSize) {
  struct Case {
    std::string input;
    const char* hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    for (size_t chunk : {size_t{1}, size_t{7}, size_t{64}, size_t{65536}}) {
      // One million bytes would take 1,000,000 updates at chunk 1 and 142,858 at chunk 7.
      if (c.input.size() > 100000 && chunk < 64) continue;
      EXPECT_EQ(digest_of(c.input, chunk), c.hex) << c.input.size() << " bytes in chunks of " << chunk;
    }
  }
}

}  // namespace
