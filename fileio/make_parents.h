// Creation of the missing parent directories of a file path, shared by the log and PNG writers
// and the digest cache.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Creates each directory on the way to the last "/" of `path`, outermost first, with `mode`
// before the umask: "logs/2024/run.csv" makes "logs" then "logs/2024". Nothing is made when the
// path has no "/" or only a leading one; existing directories ("." too) are left as they are.
// Failures are ignored on purpose: the caller's open of `path` reports the real problem.
// Returns the directories it made, outermost first.
std::vector<std::string> ov_make_parent_dirs(const std::string& path, mode_t mode = 0755);

// Removes directories that ov_make_parent_dirs made, innermost first, as long as they are
// empty: a write that fails leaves no directory it created behind.
void ov_remove_made_dirs(const std::vector<std::string>& made);
