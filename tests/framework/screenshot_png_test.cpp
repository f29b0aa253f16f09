/*
 * Checks the PNG encoder and the file writer around it, first for the exact bytes they produce and
 * then for what they do to the file system. The byte tests walk the stored blocks by hand and also
 * give the file to pngcheck and a Python decoder, so the encoder is not judged by its own logic
 * alone. The file tests write into a temporary directory and compare modes, contents or a tree
 * snapshot after success and refusal. Umask, file size limit and signal handler belong to the
 * whole process, so tests that change them put them back before checking results.
 */
#include "framework/screenshot_png.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "tests/kit/file_mode.h"
#include "tests/kit/planted.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace {

// A pattern in which every channel of every pixel differs from its neighbours, so swapped
// channels, shifted rows or a lost byte at a block boundary all change the decoded image.
std::vector<uint8_t> pattern(int width, int height) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  // The i / 251 term drifts the sequence: i * 7 alone repeats every 256 bytes, while here byte 0
  // is 0 and byte 256 is 1793 mod 256 = 1.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 + i / 251);
  return rgb;
}

std::vector<uint8_t> as_bytes(const std::string& text) { return {text.begin(), text.end()}; }

uint32_t u32_be(const std::vector<uint8_t>& b, size_t at) {
  // Each high byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would
  // not fit a signed int.
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// One deflate block as its header describes it. The defaulted comparison lets a test match a whole
// list of blocks at once; the payload is left to the decoders.
struct StoredBlock {
  bool final;
  unsigned length;
  bool operator==(const StoredBlock&) const = default;
};

// The stored blocks of the zlib stream in the single IDAT chunk, which follows IHDR at byte 33.
std::vector<StoredBlock> stored_blocks(const std::vector<uint8_t>& png) {
  std::vector<StoredBlock> blocks;
  // Skips the 4-byte chunk length at 33 and the 4-byte type at 37, so the zlib data starts at 41.
  // For the one-pixel file the length is 15 and the end is 41 + 15 - 4 = 52.
  const size_t data_at = 33 + 8;
  const size_t end = data_at + u32_be(png, 33) - 4;  // before the Adler-32
  EXPECT_EQ(std::string(png.begin() + 37, png.begin() + 41), "IDAT");
  EXPECT_EQ(png[data_at], 0x78);
  EXPECT_EQ(png[data_at + 1], 0x01);
  // Each block is one header byte, then the length and its complement, both little-endian, then
  // the payload. The one-pixel file has its block at 43, and 43 + 5 + 4 lands exactly on the end
  // at 52.
  for (size_t at = data_at + 2; at < end;) {
    unsigned len = png[at + 1] | png[at + 2] << 8;
    unsigned nlen = png[at + 3] | png[at + 4] << 8;
    EXPECT_EQ(len ^ nlen, 0xFFFFu) << "at " << at;
    blocks.push_back({png[at] == 1, len});
    at += 5 + len;
  }
  return blocks;
}

// Reads the file back with Python's zlib and an independent chunk parser.
void expect_decodes_to(const std::string& path, int width, int height,
                       const std::vector<uint8_t>& rgb) {
  const std::string raw = path + ".rgb";
  ProgramRun run =
      run_program({"python3", TWINSIFT_SOURCE_DIR "/tests/kit/png_decode.py", path, raw});
  // A fatal failure here leaves this helper only; the calling test carries on.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::to_string(width) + "x" + std::to_string(height) + "\n");
  EXPECT_TRUE(as_bytes(read_file(raw)) == rgb) << "decoded pixels differ";
}

void expect_pngcheck_accepts(const std::string& path) {
  ProgramRun run = run_program({"pngcheck", "-q", path});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

TEST(PngWriter, OnePixelIsThe72ByteMinimalFile) {
  TempDir dir;
  const std::string path = dir / "one.png";
  const std::vector<uint8_t> rgb = {0x12, 0x80, 0xFE};
  std::string error;
  ASSERT_TRUE(ov_write_png_rgb(path, 1, 1, rgb, error)) << error;

  const std::vector<uint8_t> png = as_bytes(read_file(path));
  // 8 signature bytes, 25 for IHDR, 12 + 15 for IDAT and 12 for IEND make 72.
  ASSERT_EQ(png.size(), 72u);
  // Stops before the IHDR checksum at bytes 29 to 32, which pngcheck verifies below.
  const std::vector<uint8_t> head(png.begin(), png.begin() + 29);
  const std::vector<uint8_t> expected_head = {
      0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',  // signature
      0,    0,   0,   13,  'I',  'H',  'D',  'R',  0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0};
  EXPECT_EQ(head, expected_head);
  EXPECT_EQ(u32_be(png, 33), 15u);  // IDAT: zlib header, one block of 5 + 4 bytes, Adler-32
  const std::vector<uint8_t> block(png.begin() + 43, png.begin() + 52);
  // Final flag, length 4, its complement 0xFFFB, filter type 0 for the row, then the pixel in red,
  // green, blue order.
  EXPECT_EQ(block, (std::vector<uint8_t>{1, 4, 0, 0xFB, 0xFF, 0, 0x12, 0x80, 0xFE}));
  const std::vector<uint8_t> iend(png.end() - 12, png.end());
  EXPECT_EQ(iend, (std::vector<uint8_t>{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));

  expect_pngcheck_accepts(path);
  expect_decodes_to(path, 1, 1, rgb);
}

TEST(PngWriter, StoredBlocksSplitAt65535Bytes) {
  struct Case {
    int width, height;  // filtered size (3 * width + 1) * height
    std::vector<StoredBlock> blocks;
  };
  // 3 * 1456 + 1 = 4369 bytes a row, times 15 is 65535; 3 * 85 + 1 = 256, times 256 is 65536.
  const Case cases[] = {
      {1456, 15, {{true, 65535}}},                  // exactly one full block
      {85, 256, {{false, 65535}, {true, 1}}},       // one byte more
      {1456, 30, {{false, 65535}, {true, 65535}}},  // two full blocks, no empty third
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::vector<uint8_t> rgb = pattern(c.width, c.height);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(ov_encode_png_rgb(c.width, c.height, rgb, png, error)) << error;
    EXPECT_EQ(stored_blocks(png), c.blocks);

    // The name holds the width alone, so the third case replaces the file that the first one
    // wrote.
    const std::string path = dir / (std::to_string(c.width) + ".png");
    ASSERT_TRUE(ov_write_png_rgb(path, c.width, c.height, rgb, error)) << error;
    EXPECT_TRUE(as_bytes(read_file(path)) == png);
    expect_pngcheck_accepts(path);
    expect_decodes_to(path, c.width, c.height, rgb);
  }
}

TEST(PngWriter, LargeImageRoundTrips) {
  TempDir dir;
  const std::string path = dir / "large.png";
  // A filtered row is 3064 bytes, so the first 65535-byte block ends 1191 bytes into the 22nd row.
  const int width = 1021, height = 683;  // odd sizes: rows straddle many block boundaries
  const std::vector<uint8_t> rgb = pattern(width, height);
  std::string error;
  ASSERT_TRUE(ov_write_png_rgb(path, width, height, rgb, error)) << error;
  expect_pngcheck_accepts(path);
  expect_decodes_to(path, width, height, rgb);
}

TEST(PngWriter, ReplacesALongerExistingFile) {
  TempDir dir;
  const std::string path = dir.write("shot.png", std::string(5000, 'x'));
  std::string error;
  ASSERT_TRUE(ov_write_png_rgb(path, 1, 1, {1, 2, 3}, error)) << error;
  EXPECT_EQ(read_file(path).size(), 72u);
}

TEST(PngWriter, CreatesMissingDirectoriesWithOrdinaryModes) {
  TempDir dir;
  const std::string path = dir / "shots/2024/run.png";
  std::string error;
  {
    // With a umask of 022 the file would come out as 0644, hiding the mode the writer asks for.
    // The guard ends with this block, before the decoder runs.
    NoUmask exact_modes;
    ASSERT_TRUE(ov_write_png_rgb(path, 2, 1, pattern(2, 1), error)) << error;
  }
  EXPECT_EQ(permission_bits(dir / "shots"), 0755);
  EXPECT_EQ(permission_bits(dir / "shots/2024"), 0755);
  EXPECT_EQ(permission_bits(path), 0666);
  expect_decodes_to(path, 2, 1, pattern(2, 1));
}

// A new screenshot follows the umask; a replaced one keeps the old file's mode and owner.
TEST(PngWriter, ReplacementKeepsTheOldModeAndOwner) {
  TempDir dir;
  const std::string fresh = dir / "fresh.png";
  const std::string kept = dir.write("kept.png", "old");
  ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
  // Only root can give a file to another user, so the ownership part runs only then.
  const bool root = running_as_root();
  if (root) {
    ASSERT_EQ(chown(kept.c_str(), 65534, 65534), 0);
  }
  const mode_t saved = umask(027);
  std::string error;
  const bool wrote_fresh = ov_write_png_rgb(fresh, 1, 1, {1, 2, 3}, error);
  const bool wrote_kept = ov_write_png_rgb(kept, 1, 1, {1, 2, 3}, error);
  // Restored before the first assertion, because a fatal one returns from the test at once.
  umask(saved);
  ASSERT_TRUE(wrote_fresh && wrote_kept) << error;
  // 0666 with the bits of 027 removed is 0640.
  EXPECT_EQ(permission_bits(fresh), 0640);
  EXPECT_EQ(permission_bits(kept), 0600);
  EXPECT_EQ(read_file(kept).size(), 72u);
  struct stat st {};
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
  }
}

// Nothing is written through a link another user planted, into a FIFO (which would block) or
// a device, and no directory is replaced: each is refused by name and left as it was.
TEST(PngWriter, OnlyARegularFileIsReplaced) {
  TempDir dir;
  const std::vector<PlantedTarget> targets = plant_targets(dir);
  // Taken after planting, so the comparison at the end covers the planted targets themselves.
  const std::string before = tree_snapshot(dir.path());
  for (const PlantedTarget& target : targets) {
    SCOPED_TRACE(target.label);
    std::string error;
    EXPECT_FALSE(ov_write_png_rgb(target.path, 1, 1, {1, 2, 3}, error));
    EXPECT_EQ(error, "cannot write screenshot " + target.path + ": " + target.reason);
  }
  EXPECT_EQ(tree_snapshot(dir.path()), before);
}

TEST(PngWriter, InvalidImagesAreRefusedAndLeaveTheFileAlone) {
  struct Case {
    int width, height;
    size_t bytes;
    const char* reason;
  };
  // 2 x 2 needs 12 bytes and 1 x 1 needs 3, so those buffers are one short and one over. 46341
  // squared is just past the largest 32-bit int, and its empty buffer shows that the size is
  // judged before the byte count.
  const Case cases[] = {
      {0, 1, 0, "invalid image size 0 x 1"},
      {1, -1, 0, "invalid image size 1 x -1"},
      {2, 2, 11, "pixel buffer of 11 bytes does not match 2 x 2"},
      {1, 1, 4, "pixel buffer of 4 bytes does not match 1 x 1"},
      {46341, 46341, 0, "image 46341 x 46341 is too large for one PNG chunk"},
  };
  TempDir dir;
  const std::string path = dir.write("keep.png", "old contents");
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ov_write_png_rgb(path, c.width, c.height, std::vector<uint8_t>(c.bytes), error));
    EXPECT_EQ(error, "cannot write screenshot " + path + ": " + c.reason);
    // Starts non-empty, so the check below proves that a refused encode clears its output.
    std::vector<uint8_t> png = {1};
    EXPECT_FALSE(ov_encode_png_rgb(c.width, c.height, std::vector<uint8_t>(c.bytes), png, error));
    EXPECT_TRUE(png.empty());
  }
  EXPECT_EQ(read_file(path), "old contents");
}

TEST(PngWriter, WriteFailuresNameTheReason) {
  TempDir dir;
  const std::string blocker = dir.write("plain-file", "x");
  std::string error;
  EXPECT_FALSE(ov_write_png_rgb(blocker + "/shot.png", 1, 1, {1, 2, 3}, error));
  EXPECT_EQ(error, "cannot write screenshot " + blocker + "/shot.png: Not a directory");
}

// A write cut short (here by the file size limit, as a full disk would) must leave the old
// screenshot whole, no partial file beside it and no directory made for a new one.
TEST(PngWriter, FailedWriteKeepsTheOldFileAndLeavesNothingBeside) {
  TempDir dir;
  const std::string path = dir.write("shot.png", "old contents");
  const std::string in_new_dirs = dir / "new/dirs/shot.png";
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // The default action of SIGXFSZ ends the process; when it is ignored, the write fails with "File
  // too large" instead.
  void (*saved_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit drops, so it can be raised again without privileges. A 20 x 20 image takes
  // 1288 bytes and is cut short, whereas a one-pixel file of 72 would still fit.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  bool written = ov_write_png_rgb(path, 20, 20, pattern(20, 20), error);
  std::string new_error;
  bool written_new = ov_write_png_rgb(in_new_dirs, 20, 20, pattern(20, 20), new_error);
  // Lifted before any expectation runs, since the limit would also cut off a test report written
  // to a file.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, saved_handler);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "cannot write screenshot " + path + ": File too large");
  EXPECT_FALSE(written_new);
  EXPECT_EQ(new_error, "cannot write screenshot " + in_new_dirs + ": File too large");
  EXPECT_EQ(read_file(path), "old contents");
  std::vector<std::string> names;
  DIR* listing = opendir(dir.path().c_str());
  ASSERT_NE(listing, nullptr);
  while (dirent* entry = readdir(listing)) names.push_back(entry->d_name);
  closedir(listing);
  // readdir promises no order. The exact list also shows that "new" is gone, not just the partial
  // picture.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "shot.png"}));
}

}  // namespace
