#include "app/engine/hashing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/engine/groups.h"
#include "app/engine/scan.h"
#include "app/reads/read_schedule.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace {

// `path` as the walk would record it now; the path's storage must outlive the record.
RecordedFile recorded(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return {path.c_str(),
          {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
          st.st_size};
}

bool changed(const ReadError& error) { return error.kind == ReadError::Kind::changed; }
bool system_error(const ReadError& error, int errno_value) {
  return error.kind == ReadError::Kind::system && error.errno_value == errno_value;
}

TEST(HashFile, AgreesWithSha256sumAcrossBlockBoundaries) {
  TempDir dir;
  const size_t lengths[] = {
      0, 1, 55, 56, 63, 64, 65, 119, 120, 128, 4096, 65535, 65536, 65537, 3 * 1048576 + 7};
  for (size_t length : lengths) {
    std::string content(length, '\0');
    for (size_t i = 0; i < length; ++i) content[i] = static_cast<char>((i * 131 + length) % 251);
    std::string path = dir.write("f" + std::to_string(length), content);
    ProgramRun reference = run_program({"sha256sum", path});
    ASSERT_EQ(reference.status, 0);
    Digest digest;
    ReadError error;
    ASSERT_TRUE(hash_file(recorded(path), digest, error)) << length;
    EXPECT_EQ(digest_hex(digest), reference.out.substr(0, 64)) << "length " << length;
  }
}

TEST(HashFile, RefusesFilesThatAreNotWhatTheWalkRecorded) {
  TempDir dir;
  std::string path = dir.write("f", "twelve bytes");
  const RecordedFile r = recorded(path);
  Digest digest;
  ReadError error;
  EXPECT_FALSE(hash_file({r.path, r.id, r.size + 1}, digest, error));
  EXPECT_TRUE(changed(error));
  EXPECT_FALSE(hash_file({r.path, {r.id.device, r.id.inode + 1}, r.size}, digest, error));
  EXPECT_TRUE(changed(error));
  const std::string gone = dir / "gone";
  EXPECT_FALSE(hash_file({gone.c_str(), r.id, r.size}, digest, error));
  EXPECT_TRUE(system_error(error, ENOENT));
  EXPECT_EQ(read_error_text(ReadError::system(ENOENT)), "No such file or directory");
  EXPECT_EQ(read_error_text(ReadError::changed()), "changed while it was read");
}

TEST(HashFile, ShortAndFailingReadsAreFailures) {
  Digest digest;
  ReadError error;
  // /proc/version claims 0 bytes and delivers more; reading /proc/self/mem at 0 fails with EIO.
  EXPECT_FALSE(hash_file(recorded("/proc/version"), digest, error));
  EXPECT_TRUE(changed(error));
  EXPECT_FALSE(hash_file(recorded("/proc/self/mem"), digest, error));
  EXPECT_TRUE(system_error(error, EIO));
}

// Bytes this process has read so far, from the page cache or the disk, on every thread.
uint64_t bytes_read_by_process() {
  std::FILE* io = std::fopen("/proc/self/io", "r");
  EXPECT_NE(io, nullptr);
  unsigned long long rchar = 0;
  if (io) {
    EXPECT_EQ(std::fscanf(io, "rchar: %llu", &rchar), 1);
    std::fclose(io);
  }
  return rchar;
}

// The first file is hashed once (one size); its twin, equal to it up to the middle, is compared
// with it that far (both halves, one size) and then hashes only its second half from the first
// file's state there (half a size): one and a half sizes for the twin, where a hash of its own
// after the compare would cost two. Cache-only reads and the disk's reader must not change that.
TEST(HashRecords, ATwinDifferingInTheMiddleCostsOneAndAHalfSizesOfReading) {
  constexpr size_t kSize = 8 << 20;
  TempDir dir;
  std::mt19937 random(3);
  std::string content(kSize, '\0');
  for (char& c : content) c = static_cast<char>(random());
  std::string twin = content;
  twin[kSize / 2] = static_cast<char>(twin[kSize / 2] ^ 1);
  dir.write("a", content);
  dir.write("b", twin);
  for (SpinningDisks disks : {SpinningDisks::as_reported, SpinningDisks::all,
                              SpinningDisks::all_serving_parallel_reads}) {
    set_spinning_disks(disks);
    std::vector<std::string> errors;
    const uint64_t before = bytes_read_by_process();
    scan(g_files, dir.path(), 1, errors);
    const double twin_cost = static_cast<double>(bytes_read_by_process() - before - kSize) / kSize;
    set_spinning_disks(SpinningDisks::as_reported);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(g_files.files.size(), 2u);
    EXPECT_EQ(g_files.files[0].state, HashState::hashed);
    EXPECT_EQ(g_files.files[1].state, HashState::hashed);
    EXPECT_FALSE(g_files.files[0].digest == g_files.files[1].digest);
    EXPECT_GT(twin_cost, 1.45) << "sizes read for the twin";
    // Below two full hashes with room for a cache-only read that a loaded machine cut short
    // and the disk's reader read again.
    EXPECT_LT(twin_cost, 1.75) << "sizes read for the twin";
  }
}

}  // namespace
