// What may stand where the program writes a file: a regular file or nothing. A link there is
// never followed and a FIFO, device, directory or socket is never written into, so that a name
// planted by someone else cannot redirect or block the write.
#pragma once

#include <sys/types.h>

#include <string>

// Why a file of this type (st_mode as lstat gives it) is not written: "Is a symbolic link",
// "Is a FIFO", "Is a directory" and so on; null for a regular file.
const char* ov_not_regular_reason(mode_t mode);

// True when `path` names a regular file or nothing yet. False with `reason` set otherwise: the
// words above, or the system's text when the path cannot be looked at ("Not a directory").
bool ov_check_output_target(const std::string& path, std::string& reason);
