// PNG output for screenshots: a self-contained encoder that needs no compression library.
//
// Pixels: `rgb` holds width * height * 3 bytes, rows from top to bottom, each pixel red, green,
// blue, no row padding. The file is 8-bit truecolour (colour type 2), not interlaced, every
// row with filter None, and the image data sits uncompressed in stored deflate blocks of at
// most 65535 bytes inside one zlib stream in one IDAT chunk. So a file is about 3 bytes per
// pixel: 7680 x 4320 gives about 100 MB, built whole in memory before it is written.
// Limits: width and height at least 1, and the IDAT data within PNG's 2^31 - 1 byte chunk
// limit (about 715 million pixels).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds the whole PNG file in `png`. False with `error` set when the buffer size does not
// match the dimensions or the image is beyond the limits above; `png` is then empty.
bool ov_encode_png_rgb(int width, int height, const std::vector<uint8_t>& rgb,
                       std::vector<uint8_t>& png, std::string& error);

// Encodes the image and writes it to `path`. A regular file (or a new one) is replaced only
// once the whole image is on disk: it is written to a new file beside it, which is renamed over
// it, or removed when the write fails. Anything else (a device, a pipe, a symbolic link) is
// written into in place. Missing parent directories are created (0755) and a new file gets
// 0644, both before the umask. False with `error` set ("cannot write screenshot " + path, plus
// the reason when it is known) when the image is invalid, the file cannot be created, or the
// data did not reach it completely.
bool ov_write_png_rgb(const std::string& path, int width, int height,
                      const std::vector<uint8_t>& rgb, std::string& error);
