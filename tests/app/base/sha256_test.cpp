/*
 * Checks SHA-256 digests against fixed vectors and the two block compressors against each other.
 * Both kinds of test hash through digest_of, which feeds the data in chunks of a given size. The
 * compressor is not an argument of the hash calls but is switched beforehand with sha256_use_path,
 * so each test puts the earlier one back when it ends.
 */
#include "app/base/sha256.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Runs the body with each block compressor this processor has, and puts the default back.
class Sha256Paths : public ::testing::TestWithParam<Sha256Path> {
 protected:
  // A skip here keeps the test body from running, but TearDown still runs and restores the path.
  void SetUp() override {
    if (!sha256_use_path(GetParam()))
      GTEST_SKIP() << "this processor lacks " << sha256_path_name(GetParam());
  }
  void TearDown() override { sha256_use_path(saved_); }
  // Initialized when the fixture is constructed, before SetUp switches, so it holds the earlier
  // path.
  Sha256Path saved_ = sha256_active_path();
};

// The last chunk is whatever remains: 10 bytes in chunks of 4 go in as 4, 4 and 2. Empty data
// makes no update call at all. A chunk of 0 would never end the loop.
std::string digest_of(const std::string& data, size_t chunk) {
  sha256_ctx ctx;
  sha256_init(ctx);
  for (size_t i = 0; i < data.size(); i += chunk)
    sha256_update(ctx, data.data() + i, std::min(chunk, data.size() - i));
  Digest d;
  sha256_final(ctx, d);
  return digest_hex(d);
}

TEST_P(Sha256Paths, StandardVectorsWhateverTheFeedSize) {
  struct Case {
    std::string input;
    const char* hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
       "opqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    for (size_t chunk : {size_t{1}, size_t{7}, size_t{64}, size_t{65536}}) {
      // The million-byte input skips chunks of 1 and 7, which would take very many update calls.
      if (c.input.size() > 100000 && chunk < 64) continue;
      EXPECT_EQ(digest_of(c.input, chunk), c.hex)
          << c.input.size() << " bytes in chunks of " << chunk;
    }
  }
}

// Lengths around the padding boundaries and feeds that split blocks at odd places; the
// accelerated digests must match the portable ones byte for byte.
TEST(Sha256, ShaNiMatchesPortableOnRandomData) {
  Sha256Path saved = sha256_active_path();
  if (!sha256_path_available(Sha256Path::sha_ni)) GTEST_SKIP() << "this processor lacks sha-ni";
  std::mt19937 random(20261222);
  std::string data(300000, '\0');
  for (char& c : data) c = static_cast<char>(random());
  // Padding adds at least 9 bytes, so 55 bytes still fit one 64-byte block and 56 need a second;
  // 119 and 120 are the same edge one block later.
  for (size_t size : {55, 56, 63, 64, 65, 119, 120, 128, 4095, 65537, 300000}) {
    std::string input = data.substr(0, size);
    for (size_t chunk : {size_t{13}, size_t{64}, size_t{1000}}) {
      sha256_use_path(Sha256Path::sha_ni);
      std::string got = digest_of(input, chunk);
      sha256_use_path(Sha256Path::portable);
      EXPECT_EQ(got, digest_of(input, size)) << size << " bytes in chunks of " << chunk;
    }
  }
  sha256_use_path(saved);
}

INSTANTIATE_TEST_SUITE_P(BlockCompressors, Sha256Paths,
                         ::testing::Values(Sha256Path::portable, Sha256Path::sha_ni),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, hence no
                           // hyphen here.
                           return std::string(info.param == Sha256Path::portable ? "portable"
                                                                                 : "sha_ni");
                         });

}  // namespace
