// The archive wrapper's command interpreter and the container summary it reads itself.
#pragma once

#include <string>

namespace zolvowrap {

// argv[0] is "--zolvo", argv[1] the command, then its arguments. Returns the exit status:
// 0 success, 2 usage or setup error, 3 malformed archive, or the failing tool's result.
int main_dispatch(int argc, const char* const* argv);

// Prints the per-entry size table and the totals of a version 5 container.
// 0 success, 2 cannot open, 3 malformed.
int cmd_ratio(const std::string& archive);

}  // namespace zolvowrap
