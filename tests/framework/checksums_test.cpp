/*
 * Checks ov_crc32 and ov_adler32 against fixed values, against themselves on split input, and
 * against Python's zlib on a long run. An optional last argument carries the checksum so far,
 * which lets a caller feed data in pieces.
 */
#include "framework/checksums.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kit/run_program.h"

namespace {

// The pointer borrows the string's storage, so text must outlive its use.
const uint8_t* bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

TEST(Checksums, KnownVectors) {
  struct Case {
    std::string input;
    uint32_t crc32;
    uint32_t adler32;
  };
  // Adler-32 of "a": the low half is 1 + 97 = 0x62, and the high half adds that to 0, giving 0x62
  // again.
  const Case cases[] = {
      {"", 0x00000000u, 0x00000001u},
      {"a", 0xE8B7BE43u, 0x00620062u},
      {"123456789", 0xCBF43926u, 0x091E01DEu},
      {"Wikipedia", 0xADAAC02Eu, 0x11E60398u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u, 0x5BDC0FDAu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ov_crc32(bytes(c.input), c.input.size()), c.crc32) << c.input;
    EXPECT_EQ(ov_adler32(bytes(c.input), c.input.size()), c.adler32) << c.input;
  }
}

TEST(Checksums, ChainedPiecesEqualOneCall) {
  const std::string text = "The quick brown fox jumps over the lazy dog";
  // Cuts at 0 and at the full size make one piece empty, which must leave the running value
  // unchanged.
  for (size_t cut : {size_t(0), size_t(1), size_t(20), text.size()}) {
    uint32_t crc = ov_crc32(bytes(text), cut);
    crc = ov_crc32(bytes(text) + cut, text.size() - cut, crc);
    EXPECT_EQ(crc, 0x414FA339u) << cut;
    uint32_t adler = ov_adler32(bytes(text), cut);
    adler = ov_adler32(bytes(text) + cut, text.size() - cut, adler);
    EXPECT_EQ(adler, 0x5BDC0FDAu) << cut;
  }
}

// All-0xFF input drives Adler-32's sums fastest towards 32-bit overflow, so this is where a
// modulo taken too rarely shows; Python's zlib is the reference.
TEST(Checksums, LongRunsMatchZlib) {
  const size_t size = 1000003;
  // The sum of sums grows with the square of the length and would pass 32 bits after about 5800
  // such bytes.
  const std::vector<uint8_t> ones(size, 0xFF);
  ProgramRun run = run_program({"python3", "-c",
                                "import zlib; d = b'\\xff' * " + std::to_string(size) +
                                    "; print(zlib.crc32(d), zlib.adler32(d))"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::to_string(ov_crc32(ones.data(), size)) + " " +
                         std::to_string(ov_adler32(ones.data(), size)) + "\n");
}

}  // namespace
