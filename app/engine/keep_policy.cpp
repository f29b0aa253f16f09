#include "app/engine/keep_policy.h"

KeepPolicy parse_keep_policy(const std::string& text) {
  if (text == "newest") return KeepPolicy::newest;
  if (text == "oldest") return KeepPolicy::oldest;
  if (text == "largest") return KeepPolicy::largest;
  if (text == "smallest") return KeepPolicy::smallest;
  return KeepPolicy::first;
}

namespace {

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

size_t choose_survivor(const FileTable& table, const uint32_t* members, size_t count, KeepPolicy policy) {
  size_t kept = 0;
  for (size_t i = 1; i < count; ++i)
    if (better(table.files[members[i]], table.files[members[kept]], policy)) kept = i;
  return kept;
}
