// Creation of the missing parent directories of a file path, shared by the log and PNG writers.
#pragma once

#include <string>

// Creates each directory on the way to the last "/" of `path`, outermost first, with mode 0755
// before the umask: "logs/2024/run.csv" makes "logs" then "logs/2024". Nothing is made when the
// path has no "/" or only a leading one; existing directories ("." too) are left as they are.
// Failures are ignored on purpose: the caller's open of `path` reports the real problem.
void ov_make_parent_dirs(const std::string& path);
