// Reading what a windowed run leaves behind: its PNG screenshot and its CSV sampling log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The log header of a twinsift run.
extern const char* const kTwinsiftLogHeader;

// An RGB image, rows top to bottom, three bytes a pixel.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const;  // 0x00RRGGBB
};

// Decodes with the suite's independent PNG reader (tests/kit/png_decode.py); a failed
// expectation and width 0 when it refuses the file.
RgbImage read_png(const std::string& path);

// The event field of each line after the header, expecting the twinsift header as the one
// header of the file and "twinsift" as the application of every line.
std::vector<std::string> log_events(const std::string& path);

// `samples` "sample" events followed by `shutdowns` "shutdown" events.
std::vector<std::string> sample_events(size_t samples, size_t shutdowns = 1);
