// Conversion between the archiver's containers and tar, tar.gz, zip and gzip files.
#pragma once

#include <string>

namespace zolvowrap {

// Exactly one of `in` and `out` ends with ".zolvo" (any case). Unpacks `in` with the usual tools
// into a private directory under /tmp, repacks it as `out`, and removes the directory on every
// path. 0 success, 2 the wrapper's own errors, otherwise the failing tool's result.
int cmd_convert(const std::string& in, const std::string& out);

}  // namespace zolvowrap
