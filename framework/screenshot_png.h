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

// Encodes the image and writes it to `path`. Only a regular file (or a new one) is written, and
// only by renaming a complete image over it: a link, device, pipe, directory or socket there is
// refused and left alone, and a failed write keeps the old file. A replaced file keeps its
// owner (as far as allowed) and permission bits; a new one gets 0666 before the umask. Missing
// parent directories are created (0755 before the umask), and removed again on failure. False
// with `error` set ("cannot write screenshot " + path + ": " + the reason) when the image is
// invalid, the target is refused, or the data did not reach the file completely.
bool ov_write_png_rgb(const std::string& path, int width, int height,
                      const std::vector<uint8_t>& rgb, std::string& error);
