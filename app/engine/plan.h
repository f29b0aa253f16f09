// The plan: per duplicate group, the survivor and the copies, with what the scan saw of each.
// The report prints it and the deletion acts on it, re-checking every file against it.
#pragma once

#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/engine/file_table.h"
#include "app/engine/groups.h"
#include "app/engine/keep_policy.h"

// The table's record holds what the scan saw (path, inode, size, mtime); the plan points at it
// rather than copying it, and keeps the device number the record only indexes. A copy's further
// names are Plan::other_names[names_first .. names_first + names_count - 1].
struct PlanFile {
  const FileEntry* entry;  // valid until the next scan
  uint64_t device;
  uint32_t names_first = 0;
  uint32_t names_count = 0;
};

// files[first] is the survivor, files[first + 1] .. files[first + count - 1] the copies in
// member order.
struct PlanGroup {
  Digest digest;
  int64_t size;
  uint32_t first;
  uint32_t count;
};

struct Plan {
  std::string root;            // the scanned directory: copies are removed only inside it
  struct timespec walk_start;  // a file whose status changed since may not be what the scan saw
  std::vector<PlanFile> files;
  std::vector<const char*> other_names;  // the copies' further names, in the table's arena
  std::vector<PlanGroup> groups;
  uint64_t duplicate_files = 0;  // members of all groups, survivors included
  uint64_t wasted_bytes = 0;     // size x (members - 1), over all groups
  uint64_t copies() const { return duplicate_files - groups.size(); }
};

Plan build_plan(const FileTable& table, const Groups& groups, KeepPolicy policy);
