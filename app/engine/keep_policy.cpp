/*
 * Turns a policy word into a KeepPolicy and picks a group's survivor in one pass, holding each
 * candidate against the best so far.
 */
#include "app/engine/keep_policy.h"

KeepPolicy parse_keep_policy(const std::string& text) {
  if (text == "newest") return KeepPolicy::newest;
  if (text == "oldest") return KeepPolicy::oldest;
  if (text == "largest") return KeepPolicy::largest;
  if (text == "smallest") return KeepPolicy::smallest;
  return KeepPolicy::first;
}

namespace {

// Strict comparisons make a tie false, so the earlier member stays: with mtimes 5, 9, 9 under
// newest, position 1 survives.
bool better(const FileEntry& a, const FileEntry& b, KeepPolicy policy) {
  switch (policy) {
    case KeepPolicy::newest: return a.mtime > b.mtime;
    case KeepPolicy::oldest: return a.mtime < b.mtime;
    case KeepPolicy::largest: return a.size > b.size;
    case KeepPolicy::smallest: return a.size < b.size;
    case KeepPolicy::first: return false;
  }
  return false;
}

}  // namespace

size_t choose_survivor(const FileTable& table, const uint32_t* members, size_t count,
                       KeepPolicy policy) {
  bool real_member = false;
  for (size_t i = 0; i < count && !real_member; ++i)
    real_member = !table.files[members[i]].via_link;
  // count means no choice yet, so the first eligible member is taken without a comparison; an
  // empty group returns 0.
  size_t kept = count;
  for (size_t i = 0; i < count; ++i) {
    const FileEntry& member = table.files[members[i]];
    if (real_member && member.via_link) continue;
    if (kept == count || better(member, table.files[members[kept]], policy)) kept = i;
  }
  return kept;
}
