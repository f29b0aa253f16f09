#include "app/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <queue>
#include <set>
#include <utility>
#include <vector>

#include "app/progress.h"

namespace {

struct PendingDir {
  std::string path;
  FileId id;
};

struct LaterFirst {
  bool operator()(const PendingDir& a, const PendingDir& b) const { return a.path > b.path; }
};

struct WalkState {
  FileTable& table;
  std::set<std::pair<uint64_t, uint64_t>> listed;
  std::vector<PendingDir> real_dirs;  // reached by a path without links at its last step
  std::priority_queue<PendingDir, std::vector<PendingDir>, LaterFirst> linked_dirs;
};

bool names_a_link(int dir_fd, const dirent* entry) {
  if (entry->d_type != DT_UNKNOWN) return entry->d_type == DT_LNK;
  struct stat st;
  return fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

void list_dir(WalkState& state, const PendingDir& dir) {
  if (!state.listed.insert({dir.id.device, dir.id.inode}).second) return;
  DIR* handle = opendir(dir.path.c_str());
  if (!handle) return;
  const int dir_fd = dirfd(handle);
  std::string path;
  std::vector<PendingDir> subdirs;
  while (const dirent* entry = readdir(handle)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    path.assign(dir.path).append("/").append(name);
    // Looked up from the listed directory rather than along the whole path, which costs as
    // much as the rest of the walk; a path the system could not open by its name is skipped
    // all the same.
    struct stat st;
    if (path.size() >= PATH_MAX || fstatat(dir_fd, name, &st, 0) != 0) continue;
    bool via_link = names_a_link(dir_fd, entry);
    if (S_ISDIR(st.st_mode)) {
      PendingDir sub{path, {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}};
      if (via_link) state.linked_dirs.push(std::move(sub));
      else subdirs.push_back(std::move(sub));
    } else if (S_ISREG(st.st_mode)) {
      file_table_add(state.table, path, st, via_link);
      g_scan_counters.files_found.fetch_add(1, std::memory_order_relaxed);
    }
  }
  closedir(handle);
  // Largest path first onto the stack, so the walk goes in path order whatever the listing
  // order; a directory reached twice (a bind mount) is then listed under a path that does not
  // depend on it either.
  std::sort(subdirs.begin(), subdirs.end(), LaterFirst{});
  for (PendingDir& sub : subdirs) state.real_dirs.push_back(std::move(sub));
}

}  // namespace

void walk(FileTable& table, const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  WalkState state{table, {}, {}, {}};
  state.real_dirs.push_back({dir, {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}});
  // An explicit work list instead of recursion: a deep tree costs neither stack nor open handles.
  while (!state.real_dirs.empty() || !state.linked_dirs.empty()) {
    PendingDir next;
    if (!state.real_dirs.empty()) {
      next = std::move(state.real_dirs.back());
      state.real_dirs.pop_back();
    } else {
      next = state.linked_dirs.top();
      state.linked_dirs.pop();
    }
    list_dir(state, next);
  }
}
