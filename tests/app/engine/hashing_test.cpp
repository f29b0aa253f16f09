#include "app/engine/hashing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

struct Recorded {
  FileId id;
  int64_t size;
};

Recorded recorded(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return {{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}, st.st_size};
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
    Recorded r = recorded(path);
    Digest digest;
    int error = 0;
    ASSERT_TRUE(hash_file(path.c_str(), r.id, r.size, digest, error)) << length;
    EXPECT_EQ(digest_hex(digest), reference.out.substr(0, 64)) << "length " << length;
  }
}

TEST(HashFile, RefusesFilesThatAreNotWhatTheWalkRecorded) {
  TempDir dir;
  std::string path = dir.write("f", "twelve bytes");
  Recorded r = recorded(path);
  Digest digest;
  int error = 0;
  EXPECT_FALSE(hash_file(path.c_str(), r.id, r.size + 1, digest, error));
  EXPECT_EQ(error, kHashFileChanged);
  EXPECT_FALSE(hash_file(path.c_str(), {r.id.device, r.id.inode + 1}, r.size, digest, error));
  EXPECT_EQ(error, kHashFileChanged);
  EXPECT_FALSE(hash_file((dir / "gone").c_str(), r.id, r.size, digest, error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(hash_error_text(ENOENT), "No such file or directory");
  EXPECT_EQ(hash_error_text(kHashFileChanged), "changed while it was read");
}

TEST(HashFile, ShortAndFailingReadsAreFailures) {
  Digest digest;
  int error = 0;
  // /proc/version claims 0 bytes and delivers more; reading /proc/self/mem at 0 fails with EIO.
  Recorded version = recorded("/proc/version");
  EXPECT_FALSE(hash_file("/proc/version", version.id, version.size, digest, error));
  EXPECT_EQ(error, kHashFileChanged);
  Recorded mem = recorded("/proc/self/mem");
  EXPECT_FALSE(hash_file("/proc/self/mem", mem.id, mem.size, digest, error));
  EXPECT_EQ(error, EIO);
}

}  // namespace
