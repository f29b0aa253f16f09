// The window's layout stays whole whichever monospace face draws it: at the default size every
// text is drawn and stays inside its widget, and nothing runs past the window's edge. Pictures of
// the window from the headless window system, in the project's font and in another installed face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kit/run_outputs.h"
#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"
#include "tests/kit/test_fonts.h"
#include "tests/kit/window_server.h"

namespace {

constexpr int kWidth = 760, kHeight = 560;
constexpr uint32_t kWhite = 0xFFFFFF;  // the window's background without a theme

struct Box {
  const char* name;
  int x0, y0, x1, y1;
  bool label;  // drawn without a box of its own, so every pixel that is not white is text
};

// The window's widgets at the default size.
const Box kWidgets[] = {
    {"directory label", 20, 17, 135, 39, true},   {"minimum label", 20, 57, 135, 79, true},
    {"keep label", 345, 57, 405, 79, true},       {"hint", 20, 92, 740, 114, true},
    {"directory entry", 145, 12, 740, 44, false}, {"minimum entry", 145, 52, 325, 84, false},
    {"keep entry", 410, 52, 590, 84, false},      {"JSON check", 610, 52, 740, 84, false},
    {"Scan", 20, 124, 140, 158, false},           {"Plan", 150, 124, 270, 158, false},
    {"Delete copies", 280, 124, 440, 158, false}, {"Run selftest", 450, 124, 600, 158, false},
    {"Show mock", 610, 124, 740, 158, false},     {"status", 20, 168, 740, 190, true},
    {"report", 20, 196, 740, 512, false},         {"summary", 20, 520, 740, 542, true},
};

// A boxed widget's outline covers its right and bottom edge as well.
bool inside(const Box& box, int x, int y) {
  const int edge = box.label ? 0 : 1;
  return x >= box.x0 && x < box.x1 + edge && y >= box.y0 && y < box.y1 + edge;
}

// The window as it starts, drawn with the fonts of the configuration file (by default the
// project's, which the tests' programs inherit).
RgbImage window_picture(const TempDir& dir, const std::string& font_config = "") {
  ProgramOptions options = on_display(":0");
  options.env["ORVANE_WINDOW_SYSTEM"] = "headless";
  if (!font_config.empty()) options.env["FONTCONFIG_FILE"] = font_config;
  const std::string shot = dir / "window.png";
  ProgramRun run = run_program(twinsift_argv({"--quiet", "--screenshot", shot}), options);
  EXPECT_EQ(run.status, 0) << run.err;
  return read_png(shot);
}

void expect_whole(const RgbImage& picture) {
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, kHeight);
  int outside = 0;
  std::string first;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      bool in_widget = false;
      for (const Box& box : kWidgets) in_widget = in_widget || inside(box, x, y);
      if (in_widget || picture.at(x, y) == kWhite) continue;
      if (outside++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  EXPECT_EQ(outside, 0) << "pixels drawn outside every widget, the first at " << first;
  for (const Box& box : kWidgets) {
    if (!box.label) continue;
    bool drawn = false;
    for (int y = box.y0; y < box.y1 && !drawn; ++y)
      for (int x = box.x0; x < box.x1 && !drawn; ++x) drawn = picture.at(x, y) != kWhite;
    EXPECT_TRUE(drawn) << "the " << box.name << " shows no text";
  }
}

TEST(WindowLayout, WholeInTheProjectsFont) {
  TempDir dir;
  expect_whole(window_picture(dir));
}

TEST(WindowLayout, WholeInAnotherInstalledMonospaceFace) {
  const std::optional<InstalledFace> face = other_monospace_face();
  if (!face) GTEST_SKIP() << "no monospace face but the project's is installed";
  SCOPED_TRACE(face->family + " from " + face->file);
  TempDir dir;
  FontChoice choice = project_fonts();
  choice.dirs.push_back(face->file.substr(0, face->file.rfind('/')));
  choice.monospace = face->family;
  const RgbImage picture = window_picture(dir, write_font_config(dir.path(), choice));
  expect_whole(picture);

  // The other face really drew the window: its texts differ from the project's font.
  TempDir project_dir;
  const RgbImage project = window_picture(project_dir);
  ASSERT_EQ(project.width, picture.width);
  EXPECT_NE(project.rgb, picture.rgb);
}

}  // namespace
