// The entry of every test binary: its tests, and every program they start, draw with the
// project's fonts, and use a digest cache only where a test names one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/kit/test_fonts.h"

namespace {

class ProjectFonts : public testing::Environment {
 public:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(use_project_fonts(error)) << error;
  }
  void TearDown() override { restore_machine_fonts(); }
};

}  // namespace

int main(int argc, char** argv) {
  // A cache the machine's user set up would turn the tests' scans into hits and add its lines.
  unsetenv("TWINSIFT_CACHE");
  unsetenv("TWINSIFT_CACHE_MAX");
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new ProjectFonts);  // owned by the test framework
  return RUN_ALL_TESTS();
}
