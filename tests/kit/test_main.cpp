// The entry of every test binary: its tests, and every program they start, draw with the
// project's fonts.
#include <gtest/gtest.h>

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
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new ProjectFonts);  // owned by the test framework
  return RUN_ALL_TESTS();
}
