// Keep policies: which member of a duplicate group survives.
#pragma once

#include <cstdint>
#include <string>

#include "app/engine/file_table.h"

// `first` stands for any unrecognised word: it is not an error and keeps the first member.
enum class KeepPolicy { newest, oldest, largest, smallest, first };

KeepPolicy parse_keep_policy(const std::string& text);

// The position in `members` of the survivor: the first member strictly better than every
// earlier one under the policy, so ties keep the earlier member. A member reached through a link
// is taken only when every member is: the tree keeps a copy of its own, not a link to one.
size_t choose_survivor(const FileTable& table, const uint32_t* members, size_t count,
                       KeepPolicy policy);
