#include "app/engine/walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <queue>
#include <set>
#include <utility>
#include <vector>

#include "app/base/descriptors.h"
#include "app/base/fmt.h"
#include "app/base/run_stop.h"
#include "app/base/scan_counters.h"
#include "app/base/threads.h"
#include "app/engine/ctime_proof.h"
#include "app/engine/dir_listing.h"

namespace {

struct PendingDir {
  std::string path;
  FileId id;
  bool via_link;                    // a link on the way from the scanned directory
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
  std::vector<std::string>& errors;
};

std::string not_scanned(const std::string& path, int error) {
  return fmt("%s: not scanned: %s", path.c_str(), std::strerror(error));
}

void list_dir(WalkState& state, const PendingDir& dir) {
  if (!state.listed.insert({dir.id.device, dir.id.inode}).second) {
    state.ahead.drop(dir.job);
    return;
  }
  std::string path;
  std::vector<PendingDir> subdirs;
  const int error = state.ahead.take(dir.job, dir.path, [&](ListedEntry&& entry) {
    if (stop_requested()) return false;
    path.assign(dir.path).append("/").append(entry.name);
    if (entry.error != 0) {
      state.errors.push_back(not_scanned(path, entry.error));
      return true;
    }
    const struct stat& st = entry.st;
    if (S_ISDIR(st.st_mode)) {
      PendingDir sub{path,
                     {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
                     dir.via_link || entry.via_link,
                     nullptr};
      if (entry.via_link)
        state.linked_dirs.push(std::move(sub));
      else
        subdirs.push_back(std::move(sub));
    } else if (S_ISREG(st.st_mode)) {
      file_table_add(state.table, path, st, dir.via_link || entry.via_link);
      count_file_found();
    }
    return true;
  });
  // A directory below the walked one that is gone by now leaves nothing out. The walked one
  // itself, when it cannot be listed, just gives no files, unless the process ran short.
  const bool below = dir.path.size() > state.table.root.size();
  if (error != 0 && error != ENOENT && (below || is_shortage(error)))
    state.errors.push_back(not_scanned(dir.path, error));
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

// Walks the tree below the directory `root_fd` (status `st`), whose path is table.root.
void walk_from(FileTable& table, int root_fd, const struct stat& st,
               std::vector<std::string>& errors) {
  // Helpers on up to kMostListers cores; the walk itself mostly waits for their listings.
  // Eight walk a tree of 2,000 directories of small files a fifth faster than four; more gain
  // nothing, and fifteen are slower again. Each holds one directory open, as does the walk, and
  // one more descriptor is left free: under a low limit there are fewer helpers.
  constexpr int kMostListers = 8;
  const int threads = thread_count();
  const int listers = threads > 1 ? std::min(threads, kMostListers) : 0;
  ListingAhead ahead(std::min(listers, free_descriptors(kMostListers + 2) - 2), root_fd,
                     table.root);
  WalkState state{table, ahead, {}, {}, {}, errors};
  state.real_dirs.push_back({table.root,
                             {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
                             false,
                             nullptr});
  // An explicit work list instead of recursion: a deep tree costs neither stack nor open handles.
  while ((!state.real_dirs.empty() || !state.linked_dirs.empty()) && !stop_requested()) {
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

}  // namespace

void walk(FileTable& table, const std::string& dir, std::vector<std::string>& errors) {
  table.root = dir;
  clock_gettime(kWalkClock, &table.walk_start);
  // Every directory is opened from this handle, by its path below it, so no path is too long.
  const int root_fd =
      retry_after_shortage([&] { return open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
  if (root_fd < 0) {
    if (is_shortage(errno)) errors.push_back(not_scanned(dir, errno));
    return;
  }
  struct stat st;
  if (fstat(root_fd, &st) == 0) walk_from(table, root_fd, st, errors);
  close(root_fd);
}
