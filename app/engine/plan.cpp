/*
 * Flattens the groups into one files vector, each survivor followed by its copies, while the
 * totals grow along. Picking the survivor is left to choose_survivor; each copy then gets its
 * other names looked up in the table. Entries are pointers into table.files, so sorting or
 * resizing it would break the plan.
 */
#include "app/engine/plan.h"

#include <algorithm>

namespace {

PlanFile plan_file(const FileTable& table, uint32_t index) {
  const FileEntry& entry = table.files[index];
  return {&entry, file_id(table, entry).device};
}

// A copy goes with all its names; the survivor's other names stay as they are.
PlanFile plan_copy(const FileTable& table, uint32_t index, std::vector<const char*>& other_names) {
  PlanFile copy = plan_file(table, index);
  const FileEntry& entry = *copy.entry;
  OtherName key{entry.inode, entry.device, nullptr};
  auto [from, to] =
      std::equal_range(table.other_names.begin(), table.other_names.end(), key,
                       [](const OtherName& a, const OtherName& b) {
                         // Must match the order the scan sorts other_names in, device then inode;
                         // the path is left out, so one search finds every name listed for the
                         // file.
                         return a.device != b.device ? a.device < b.device : a.inode < b.inode;
                       });
  copy.names_first = static_cast<uint32_t>(other_names.size());
  copy.names_count = static_cast<uint32_t>(to - from);
  for (auto name = from; name != to; ++name) other_names.push_back(name->path);
  return copy;
}

}  // namespace

Plan build_plan(const FileTable& table, const Groups& groups, KeepPolicy policy) {
  Plan plan;
  plan.root = table.root;
  plan.walk_start = table.walk_start;
  plan.files.reserve(groups.members.size());
  plan.groups.reserve(groups.count());
  for (size_t g = 0; g < groups.count(); ++g) {
    const uint32_t* members = groups.members.data() + groups.starts[g];
    size_t count = groups.starts[g + 1] - groups.starts[g];
    size_t kept = choose_survivor(table, members, count, policy);
    const FileEntry& first = table.files[members[0]];
    // The position is read before the survivor is pushed, so it is the survivor's own.
    plan.groups.push_back({first.digest, first.size, static_cast<uint32_t>(plan.files.size()),
                           static_cast<uint32_t>(count)});
    plan.files.push_back(plan_file(table, members[kept]));
    for (size_t i = 0; i < count; ++i)
      if (i != kept) plan.files.push_back(plan_copy(table, members[i], plan.other_names));
    plan.duplicate_files += count;
    // Three members of 100 bytes waste 200: the survivor's bytes are not counted.
    plan.wasted_bytes += static_cast<uint64_t>(first.size) * (count - 1);
  }
  return plan;
}
