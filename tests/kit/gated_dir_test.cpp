// The gated directory holds a reader until the test opens the gate (again once it closed it), and
// shows its source as it is.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/kit/gated_dir.h"
#include "tests/kit/running_program.h"
#include "tests/kit/temp_dir.h"

namespace {

// Takes one file through the whole cycle of the gate with cat as the reader: held, let through,
// held again, and finally unlinked through the view. Each wait_for_held_read comes before the gate
// is opened, which proves that the reader had reached the file and was not just slow to start.
// Where FUSE cannot be used the test is skipped.
TEST(GatedDir, ReadsWaitForTheGateAndTheViewIsTheSource) {
  TempDir source;
  source.write("sub/file", "content");
  set_mtime(source / "sub/file", 1000);
  GatedDir gated(source.path());
  if (!gated.unavailable().empty()) GTEST_SKIP() << gated.unavailable();

  struct stat seen {};
  ASSERT_EQ(stat((gated.path() + "/sub/file").c_str(), &seen), 0);
  // "content" is 7 bytes long; size and time are available while the gate is closed, since reads
  // alone are held.
  EXPECT_EQ(seen.st_size, 7);
  EXPECT_EQ(seen.st_mtime, 1000);

  RunningProgram reader({"cat", gated.path() + "/sub/file"});
  std::string held;
  ASSERT_TRUE(gated.wait_for_held_read(10000, &held));
  EXPECT_EQ(held, gated.path() + "/sub/file");
  // Checked while the read is known to be held, so the empty output does not depend on timing.
  EXPECT_EQ(reader.out(), "") << "nothing passes the closed gate";
  gated.open_gate();
  ProgramRun read = reader.finish(10000);
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.out, "content");

  ASSERT_TRUE(gated.close_gate());
  RunningProgram again({"cat", gated.path() + "/sub/file"});
  ASSERT_TRUE(gated.wait_for_held_read(10000, &held)) << "a closed gate holds reads again";
  gated.open_gate();
  EXPECT_EQ(again.finish(10000).out, "content");

  ASSERT_TRUE(std::filesystem::remove(gated.path() + "/sub/file"));
  EXPECT_FALSE(std::filesystem::exists(source / "sub/file")) << "unlinking reaches the source";
}

}  // namespace
