// The walk: collects every regular file under a directory into the file table.
#pragma once

#include <string>

#include "app/engine/file_table.h"

// Appends a record for every regular file under `dir` (paths are `dir` + "/" + one name per
// level; symbolic links are followed). Every directory is listed once, however many paths reach
// it, so link cycles end; directories reached only through a link are listed after the rest, in
// path order, so which path a directory is listed under never depends on listing order.
// A file's record says whether a link lies on its path; the table keeps when the walk began. Entries that cannot be read are
// skipped; nothing is reported.
void walk(FileTable& table, const std::string& dir);
