// Writing a whole buffer to a descriptor, through short writes and interrupted calls.
#pragma once

#include <cstddef>

// True when all `size` bytes were written; false with errno set otherwise (EIO for a write
// that wrote nothing).
bool ov_write_all(int fd, const void* data, size_t size);
