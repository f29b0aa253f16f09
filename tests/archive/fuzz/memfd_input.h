// Hands each fuzz input to code that opens a path: the bytes go into one memory file, reached
// through /proc/self/fd, so the code under test runs exactly as on a real file.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

inline const std::string& memfd_path(const uint8_t* data, size_t size) {
  static int fd = memfd_create("fuzz-input", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
    std::abort();
  }
  return path;
}

// The tables the code prints are not what is being tested.
inline void silence_stdout() { std::freopen("/dev/null", "w", stdout); }
