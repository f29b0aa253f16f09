/*
 * Turns the files of a finished run into values a test can compare: a PNG becomes raw RGB bytes
 * through an external Python decoder, a CSV log becomes its list of event names. Problems with a
 * file are recorded as non-fatal test failures, so the caller still gets a value back and carries
 * on. sample_events() builds a list in the form that log_events() returns.
 */
#include "tests/kit/run_outputs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

const char* const kTwinsiftLogHeader = "timestamp,app,event,root_fs_free_bytes,root_fs_used_bytes";

uint32_t RgbImage::at(int x, int y) const {
  // There is no bounds check, so x and y must lie in the image. With width 4, the pixel (1, 2)
  // starts at byte (2 * 4 + 1) * 3 = 27.
  const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

RgbImage read_png(const std::string& path) {
  RgbImage image;
  const std::string raw = path + ".rgb";
  ProgramRun run =
      run_program({"python3", TWINSIFT_SOURCE_DIR "/tests/kit/png_decode.py", path, raw});
  EXPECT_EQ(run.status, 0) << path << ": " << run.err;
  // The decoder reports the size on its standard output, such as 640x480, and leaves the pixels in
  // the raw file.
  if (run.status != 0 || std::sscanf(run.out.c_str(), "%dx%d", &image.width, &image.height) != 2)
    return image;
  std::string bytes = read_file(raw);
  std::remove(raw.c_str());
  image.rgb.assign(bytes.begin(), bytes.end());
  EXPECT_EQ(image.rgb.size(), size_t(image.width) * image.height * 3);
  return image;
}

std::vector<std::string> log_events(const std::string& path) {
  std::vector<std::string> events;
  std::istringstream in(read_file(path));
  std::string line;
  if (!std::getline(in, line)) {
    ADD_FAILURE() << path << " is empty or missing";
    return events;
  }
  EXPECT_EQ(line, kTwinsiftLogHeader);
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream row(line);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    EXPECT_GE(fields.size(), 3u) << line;
    // A short line is skipped because fields[1] and fields[2] are read below.
    if (fields.size() < 3) continue;
    EXPECT_EQ(fields[1], "twinsift") << line;
    events.push_back(fields[2]);
  }
  return events;
}

std::vector<std::string> sample_events(size_t samples, size_t shutdowns) {
  std::vector<std::string> expected(samples, "sample");
  expected.insert(expected.end(), shutdowns, "shutdown");
  return expected;
}
