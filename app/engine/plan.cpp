#include "app/engine/plan.h"

namespace {

PlanFile plan_file(const FileTable& table, uint32_t index) {
  const FileEntry& entry = table.files[index];
  return {&entry, file_id(table, entry).device};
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
    plan.groups.push_back({first.digest, first.size, static_cast<uint32_t>(plan.files.size()),
                           static_cast<uint32_t>(count)});
    plan.files.push_back(plan_file(table, members[kept]));
    for (size_t i = 0; i < count; ++i)
      if (i != kept) plan.files.push_back(plan_file(table, members[i]));
    plan.duplicate_files += count;
    plan.wasted_bytes += static_cast<uint64_t>(first.size) * (count - 1);
  }
  return plan;
}
