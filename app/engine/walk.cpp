#include "app/engine/walk.h"

#include <limits.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <queue>
#include <set>
#include <utility>
#include <vector>

#include "app/base/scan_counters.h"
#include "app/base/threads.h"
#include "app/engine/ctime_proof.h"
#include "app/engine/dir_listing.h"

namespace {

struct PendingDir {
  std::string path;
  FileId id;
  bool via_link;  // a link on the way from the scanned directory
  std::shared_ptr<ListingJob> job;  // its listing, asked for ahead; null when not asked
};

struct LaterFirst {
  bool operator()(const PendingDir& a, const PendingDir& b) const { return a.path > b.path; }
};

struct WalkState {
  FileTable& table;
  ListingAhead& ahead;
  std::set<std::pair<uint64_t, uint64_t>> listed;
  std::vector<PendingDir> real_dirs;  // reached by a path without links at its last step
  std::priority_queue<PendingDir, std::vector<PendingDir>, LaterFirst> linked_dirs;
};

void list_dir(WalkState& state, const PendingDir& dir) {
  if (!state.listed.insert({dir.id.device, dir.id.inode}).second) {
    state.ahead.drop(dir.job);
    return;
  }
  std::string path;
  std::vector<PendingDir> subdirs;
  state.ahead.take(dir.job, dir.path, [&](ListedEntry&& entry) {
    path.assign(dir.path).append("/").append(entry.name);
    if (path.size() >= PATH_MAX) return true;  // the system could not open it by this path
    const struct stat& st = entry.st;
    if (S_ISDIR(st.st_mode)) {
      PendingDir sub{path, {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
                     dir.via_link || entry.via_link, nullptr};
      if (entry.via_link) state.linked_dirs.push(std::move(sub));
      else subdirs.push_back(std::move(sub));
    } else if (S_ISREG(st.st_mode)) {
      file_table_add(state.table, path, st, dir.via_link || entry.via_link);
      g_scan_counters.files_found.fetch_add(1, std::memory_order_relaxed);
    }
    return true;
  });
  // Largest path first onto the stack, so the walk goes in path order whatever the listing
  // order; a directory reached twice (a bind mount) is then listed under a path that does not
  // depend on it either. The last pushed is listed next, so it is asked for last: the helpers
  // take the newest first.
  std::sort(subdirs.begin(), subdirs.end(), LaterFirst{});
  for (PendingDir& sub : subdirs) {
    sub.job = state.ahead.ask(sub.path);
    state.real_dirs.push_back(std::move(sub));
  }
}

}  // namespace

void walk(FileTable& table, const std::string& dir) {
  table.root = dir;
  clock_gettime(kWalkClock, &table.walk_start);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  // Helpers on up to kMostListers cores; the walk itself mostly waits for their listings.
  // Eight walk a tree of 2,000 directories of small files a fifth faster than four; more gain
  // nothing, and fifteen are slower again.
  constexpr int kMostListers = 8;
  const int threads = thread_count();
  ListingAhead ahead(threads > 1 ? std::min(threads, kMostListers) : 0);
  WalkState state{table, ahead, {}, {}, {}};
  state.real_dirs.push_back({dir, {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}, false, nullptr});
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
