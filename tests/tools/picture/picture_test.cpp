// The picture tool end to end: every picture it names is written whole, and a wrong call says
// how to call it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/kit/run_outputs.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace {

TEST(Picture, EveryPictureIsWrittenAtItsSizeAndShowsMoreThanItsBackground) {
  struct {
    const char* name;
    int width, height;
  } cases[] = {{"cards", 990, 360}, {"text-widgets", 1200, 420}, {"widgets", 760, 540}};
  TempDir dir;
  for (const auto& c : cases) {
    const std::string out = dir.path() + "/" + c.name + ".png";
    ProgramRun run = run_program({PICTURE_BIN, c.name, out});
    ASSERT_EQ(run.status, 0) << c.name << run.err;
    EXPECT_EQ(run.out + run.err, "") << c.name;
    RgbImage image = read_png(out);
    EXPECT_EQ(image.width, c.width) << c.name;
    EXPECT_EQ(image.height, c.height) << c.name;
    std::set<uint32_t> colours;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) colours.insert(image.at(x, y));
    // Backgrounds alone give one colour a look; text and shaded controls give many.
    EXPECT_GT(colours.size(), 20u) << c.name;
  }
}

TEST(Picture, AWrongCallListsThePicturesAndAFileNotWrittenIsAnError) {
  TempDir dir;
  for (const auto& argv :
       {std::vector<std::string>{PICTURE_BIN}, std::vector<std::string>{PICTURE_BIN, "cards"},
        std::vector<std::string>{PICTURE_BIN, "gallery", dir.path() + "/g.png"}}) {
    ProgramRun run = run_program(argv);
    EXPECT_EQ(run.status, 2) << argv.size();
    EXPECT_EQ(run.err.rfind("usage: picture NAME OUT.png\n", 0), 0u) << run.err;
    for (const char* name : {"cards", "text-widgets", "widgets"})
      EXPECT_NE(run.err.find("  " + std::string(name) + " "), std::string::npos) << run.err;
  }
  ProgramRun run = run_program({PICTURE_BIN, "cards", dir.path()});  // a directory
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("error: ", 0), 0u) << run.err;
}

}  // namespace
