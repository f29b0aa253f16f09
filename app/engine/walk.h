// The walk: collects every regular file under a directory into the file table.
#pragma once

#include <string>
#include <vector>

#include "app/engine/file_table.h"

// Appends a record for every regular file under `dir` (paths are `dir` + "/" + one name per
// level; symbolic links are followed). Every directory is listed once, however many paths reach
// it, so link cycles end; directories reached only through a link are listed after the rest, in
// path order, so which path a directory is listed under never depends on listing order.
// A file's record says whether a link lies on its path; the table keeps when the walk began.
// Paths may be of any length. Each directory below `dir` that cannot be listed and each entry
// whose status cannot be read adds one line "PATH: not scanned: REASON" to `errors`, in walk
// order; `dir` itself, when it cannot be listed, just gives no files (and a line only when the
// process ran short of descriptors or memory). A stop request ends it before the next entry.
void walk(FileTable& table, const std::string& dir, std::vector<std::string>& errors);
