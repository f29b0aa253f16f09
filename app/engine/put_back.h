// Undoing a removal: a file that went although it should not have is written back from the
// descriptor that still holds it.
#pragma once

#include <sys/stat.h>

#include <string>

// Writes the bytes of the open file `from` (status `st`) to the new file `name` in `dir_fd`,
// with its owner, mode and times. Empty on success, else the reason; nothing is left behind then.
std::string put_back(int from, const struct stat& st, int dir_fd, const std::string& name);
