#include "app/engine/hashing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// `path` as the walk would record it now; the path's storage must outlive the record.
RecordedFile recorded(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return {path.c_str(), {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}, st.st_size};
}

bool changed(const ReadError& error) { return error.kind == ReadError::Kind::changed; }
bool system_error(const ReadError& error, int errno_value) {
  return error.kind == ReadError::Kind::system && error.errno_value == errno_value;
}

TEST(HashFile, AgreesWithSha256sumAcrossBlockBoundaries) {
  TempDir dir;
  const size_t lengths[] = {0, 1, 55, 56, 63, 64, 65, 119, 120, 128, 4096, 65535, 65536, 65537, 3 * 1048576 + 7};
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

}  // namespace
