// Permission checks for files and directories a test made the program create.
#pragma once

#include <sys/stat.h>

#include <string>

// The permission bits (07777) of `path`, or -1 when it does not exist.
inline int permission_bits(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  return int(st.st_mode & 07777);
}

// Clears the umask for one scope, so created modes show exactly what the code asked for.
class NoUmask {
 public:
  NoUmask() : saved_(umask(0)) {}
  ~NoUmask() { umask(saved_); }
  NoUmask(const NoUmask&) = delete;
  NoUmask& operator=(const NoUmask&) = delete;

 private:
  mode_t saved_;
};
