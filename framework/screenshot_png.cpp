#include "framework/screenshot_png.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fileio/make_parents.h"
#include "fileio/output_target.h"
#include "fileio/write_all.h"
#include "framework/checksums.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint64_t kMaxStoredBlock = 65535;
constexpr uint64_t kStoredBlockHeader = 5;  // BFINAL/BTYPE byte, LEN, NLEN
constexpr uint64_t kZlibHeader = 2;
constexpr uint64_t kZlibTrailer = 4;     // Adler-32
constexpr uint64_t kChunkOverhead = 12;  // length, type, CRC
constexpr uint64_t kIhdrSize = 13;
constexpr uint64_t kMaxChunkData = 0x7FFFFFFF;

void put_u32_be(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value >> 24));
  out.push_back(uint8_t(value >> 16));
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

void put_u16_le(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

// Writes the length and type; returns where the type starts, for end_chunk's CRC.
size_t begin_chunk(std::vector<uint8_t>& out, const char type[4], uint64_t data_size) {
  put_u32_be(out, uint32_t(data_size));
  size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  return type_at;
}

void end_chunk(std::vector<uint8_t>& out, size_t type_at) {
  put_u32_be(out, ov_crc32(out.data() + type_at, out.size() - type_at));
}

// Cuts a byte stream of known total length into stored deflate blocks as it arrives, keeping
// the Adler-32 of the payload.
struct StoredBlockWriter {
  std::vector<uint8_t>& out;
  uint64_t left;            // payload bytes not yet written
  uint64_t block_left = 0;  // payload bytes still to come in the current block
  uint32_t adler = 1;

  void put(const uint8_t* data, uint64_t size) {
    adler = ov_adler32(data, size, adler);
    while (size > 0) {
      if (block_left == 0) start_block();
      uint64_t take = std::min(size, block_left);
      out.insert(out.end(), data, data + take);
      data += take;
      size -= take;
      block_left -= take;
      left -= take;
    }
  }

  void start_block() {
    block_left = std::min(left, kMaxStoredBlock);
    out.push_back(left <= kMaxStoredBlock ? 1 : 0);  // BFINAL on the last block, BTYPE 00
    put_u16_le(out, uint16_t(block_left));
    put_u16_le(out, uint16_t(~block_left));
  }
};

}  // namespace

bool ov_encode_png_rgb(int width, int height, const std::vector<uint8_t>& rgb,
                       std::vector<uint8_t>& png, std::string& error) {
  png.clear();
  const std::string dims = std::to_string(width) + " x " + std::to_string(height);
  if (width < 1 || height < 1) {
    error = "invalid image size " + dims;
    return false;
  }
  // Both factors are below 2^31, so none of these products can overflow 64 bits.
  const uint64_t row_pixels = uint64_t(width) * 3;
  const uint64_t filtered = (row_pixels + 1) * uint64_t(height);
  const uint64_t blocks = (filtered + kMaxStoredBlock - 1) / kMaxStoredBlock;
  const uint64_t idat = kZlibHeader + filtered + blocks * kStoredBlockHeader + kZlibTrailer;
  if (idat > kMaxChunkData) {
    error = "image " + dims + " is too large for one PNG chunk";
    return false;
  }
  if (rgb.size() != row_pixels * uint64_t(height)) {
    error = "pixel buffer of " + std::to_string(rgb.size()) + " bytes does not match " + dims;
    return false;
  }
  const uint64_t total =
      sizeof kSignature + (kChunkOverhead + kIhdrSize) + (kChunkOverhead + idat) + kChunkOverhead;
  png.reserve(total);

  png.insert(png.end(), kSignature, kSignature + sizeof kSignature);

  size_t at = begin_chunk(png, "IHDR", kIhdrSize);
  put_u32_be(png, uint32_t(width));
  put_u32_be(png, uint32_t(height));
  png.insert(png.end(), {8, 2, 0, 0, 0});  // depth 8, RGB, deflate, no filter set, no interlace
  end_chunk(png, at);

  at = begin_chunk(png, "IDAT", idat);
  png.insert(png.end(), {0x78, 0x01});  // deflate, 32 KiB window, no dictionary, check bits
  StoredBlockWriter blocks_out{png, filtered};
  const uint8_t filter_none = 0;
  for (int y = 0; y < height; ++y) {
    blocks_out.put(&filter_none, 1);
    blocks_out.put(rgb.data() + uint64_t(y) * row_pixels, row_pixels);
  }
  put_u32_be(png, blocks_out.adler);
  end_chunk(png, at);

  at = begin_chunk(png, "IEND", 0);
  end_chunk(png, at);

  if (png.size() != total) {
    error = "internal error: PNG of " + std::to_string(png.size()) + " bytes, expected " +
            std::to_string(total);
    png.clear();
    return false;
  }
  return true;
}

namespace {

// Creates a new file beside `path` for the image, exclusively, so nothing else is written over;
// -1 with errno when none can be made. Mode 0666, so a new screenshot follows the umask.
int create_beside(const std::string& path, std::string& temp_path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    int fd = open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The replacement takes over the old file's owner, as far as we may give it away, and its
// read, write and execute bits; set-id bits are not carried over onto a picture.
void take_over(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    int kept_group = fchown(fd, uid_t(-1), old.st_gid);
    (void)kept_group;  // not a member of that group: the file keeps ours
  }
  int moded = fchmod(fd, old.st_mode & 0777);
  (void)moded;  // our own new file: only a file system without modes refuses
}

// Writes the whole buffer and closes the descriptor; false with errno set when it did not all
// reach the file.
bool write_and_close(int fd, const std::vector<uint8_t>& png) {
  bool written = ov_write_all(fd, png.data(), png.size());
  int write_errno = errno;
  // close can be where a network or quota file system reports the failed write.
  if (close(fd) != 0 && written) {
    written = false;
    write_errno = errno;
  }
  errno = write_errno;
  return written;
}

}  // namespace

bool ov_write_png_rgb(const std::string& path, int width, int height,
                      const std::vector<uint8_t>& rgb, std::string& error) {
  const std::string failure = "cannot write screenshot " + path + ": ";
  std::vector<uint8_t> png;
  std::string why;
  // Encode first, so an invalid image leaves an existing file alone.
  if (!ov_encode_png_rgb(width, height, rgb, png, why)) {
    error = failure + why;
    return false;
  }
  const std::vector<std::string> made = ov_make_parent_dirs(path);
  auto fail = [&](const std::string& reason) {
    error = failure + reason;
    ov_remove_made_dirs(made);
    return false;
  };
  // Only a regular file is replaced, and only by renaming a complete image over it: nothing is
  // ever written through a link or into a device or pipe, and a failed write keeps the old file.
  struct stat old {};
  bool replacing = false;
  if (lstat(path.c_str(), &old) == 0) {
    if (const char* not_regular = ov_not_regular_reason(old.st_mode)) return fail(not_regular);
    replacing = true;
  } else if (errno != ENOENT) {
    return fail(std::strerror(errno));
  }
  std::string temp_path;
  int fd = create_beside(path, temp_path);
  if (fd < 0) return fail(std::strerror(errno));
  if (replacing) take_over(fd, old);
  if (!write_and_close(fd, png) || rename(temp_path.c_str(), path.c_str()) != 0) {
    const int write_errno = errno;
    unlink(temp_path.c_str());
    return fail(std::strerror(write_errno));
  }
  return true;
}
