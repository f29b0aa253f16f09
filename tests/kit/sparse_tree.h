// A large tree made fast, for the benchmarks: `count` sparse files (no data blocks) under
// root/dirN, a thousand to a folder, with paths of about 60 bytes. Most sizes are unique (one
// status call each, never opened); every tenth file shares its size and its zero bytes with
// another, so it is hashed and grouped.
#pragma once

#include <cstddef>
#include <string>

// False, with errno set, when a folder or a file could not be made.
bool make_sparse_tree(const std::string& root, size_t count);
