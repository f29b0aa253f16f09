// Opening a path below a directory handle, whatever the path's length.
#pragma once

#include <string_view>

// openat(dir_fd, relative, flags) for a relative path of any length: the system resolves at most
// PATH_MAX bytes in one call, so a longer path is resolved a stretch at a time, each from the
// directory the one before ends in. `relative` is followed by a terminator. -1 with errno when
// any stretch fails.
int open_below(int dir_fd, std::string_view relative, int flags);
