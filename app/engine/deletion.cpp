#include "app/engine/deletion.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "app/base/fmt.h"
#include "app/base/run_stop.h"
#include "app/base/scan_counters.h"
#include "app/engine/ctime_proof.h"
#include "app/engine/put_back.h"
#include "app/engine/tree_files.h"
#include "app/reads/file_reads.h"

void (*g_before_unlink)(const char* path) = nullptr;

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Nothing about the file changed between two looks at it.
bool same_status(const struct stat& a, const struct stat& b) {
  return same_file(a, b) && a.st_mode == b.st_mode && a.st_nlink == b.st_nlink &&
         a.st_size == b.st_size && same_time(a.st_mtim, b.st_mtim) &&
         same_time(a.st_ctim, b.st_ctim);
}

bool is_recorded(const struct stat& st, const PlanFile& file) {
  return st.st_dev == file.device && st.st_ino == file.entry->inode;
}

// One file of the pair, held open, with its status as the checks for one removal began.
struct HeldFile {
  Descriptor fd;
  struct stat st {};
  long fs_type = 0;  // its file system's statfs type; 0 when unknown, which proves nothing

  void hold(Descriptor opened) {
    fd = std::move(opened);
    struct statfs fs;
    if (fd.valid() && fstatfs(fd.get(), &fs) == 0) fs_type = fs.f_type;
  }
  bool times_kept() const { return fs_type != 0 && ctime_kept_by_system(fs_type); }
};

bool proves_unchanged(const HeldFile& file, const PlanFile& recorded,
                      const struct timespec& limit) {
  return file.fs_type != 0 && ctime_proves_unchanged(file.st, file.fs_type, limit, *recorded.entry);
}

// The copy's bytes as its status tells them, between two looks, whatever its own removal did to
// its link count and status-change time. Where the file system does not keep the times itself
// only the size counts: some make up times for a file that has lost its last name.
bool same_bytes_status(const HeldFile& copy, const struct stat& now) {
  return same_file(now, copy.st) && now.st_size == copy.st.st_size &&
         (!copy.times_kept() || same_time(now.st_mtim, copy.st.st_mtim));
}

// What a look at the survivor found; `problem` tells it after "the kept file PATH ".
struct KeptLook {
  enum class State { intact, gone, replaced, unreadable };
  State state = State::intact;
  std::string problem;
};

KeptLook kept_miss(const TreeMiss& miss) {
  if (miss.gone()) return {KeptLook::State::gone, "is gone"};
  if (miss.kind == TreeMiss::Kind::system)
    return {KeptLook::State::unreadable, fmt("cannot be opened: %s", std::strerror(miss.error))};
  return {KeptLook::State::replaced,
          "was replaced by another file"};  // a link now, or not a regular file
}

// What the survivor's name shows against the held survivor's status `st`; `named` is the status
// the name gave, when `found`.
KeptLook judge_kept(const struct stat& st, bool found, const TreeMiss& miss,
                    const struct stat& named) {
  if (!found) return kept_miss(miss);
  if (!same_file(named, st)) return {KeptLook::State::replaced, "was replaced by another file"};
  if (st.st_nlink == 0) return {KeptLook::State::gone, "is gone"};
  return {};
}

// Looks at the held survivor again through its descriptor and under its name in the directory
// it was opened in, before a removal. `st` is its status then.
KeptLook look_at_kept(const HeldFile& kept, int dir, const std::string& name, struct stat& st) {
  if (fstat(kept.fd.get(), &st) != 0)
    return {KeptLook::State::unreadable, fmt("cannot be read: %s", std::strerror(errno))};
  struct stat named;
  bool found = fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
  return judge_kept(st, found, {TreeMiss::Kind::system, errno}, named);
}

// The same after a removal, opening its whole path from the root again: a view of the same file
// through another mount no longer opens once the copy is gone, whatever its cached link count
// says.
KeptLook look_at_kept_again(const Plan& plan, const PlanFile& keep, const HeldFile& kept,
                            struct stat& st) {
  if (fstat(kept.fd.get(), &st) != 0)
    return {KeptLook::State::unreadable, fmt("cannot be read: %s", std::strerror(errno))};
  struct stat named;
  TreeMiss miss;
  Descriptor again = open_tree_file(plan.root, keep.entry->path, named, miss);
  return judge_kept(st, again.valid(), miss, named);
}

std::string copy_miss(const char* path, const TreeMiss& miss) {
  switch (miss.kind) {
    case TreeMiss::Kind::through_link: return fmt("%s: not deleted: reached through a link", path);
    case TreeMiss::Kind::not_regular: return fmt("%s: not deleted: not a regular file", path);
    default: return fmt("%s: %s", path, std::strerror(miss.error));
  }
}

// Whether the copy may go as far as its bytes are concerned. A digest cache that was wrong about
// the copy or the survivor is told apart from a change since the scan.
enum class Bytes {
  same,
  copy_changed,
  kept_changed,
  copy_misdigested,
  kept_misdigested,
  unreadable
};

// Same bytes unless the times prove both files unchanged since before the walk and both digests
// were read by the scan; on a difference the survivor's digest tells which of the two is not
// what the scan took it for.
Bytes confirm_bytes(const PlanGroup& group, const PlanFile& copy_record,
                    const PlanFile& keep_record, const HeldFile& copy, const HeldFile& kept,
                    const struct timespec& limit, std::string& reason) {
  const bool kept_unchanged = proves_unchanged(kept, keep_record, limit);
  const bool copy_unchanged = proves_unchanged(copy, copy_record, limit);
  const bool kept_proven = kept_unchanged && !keep_record.entry->from_cache;
  if (kept_proven && copy_unchanged && !copy_record.entry->from_cache) return Bytes::same;
  Comparison answer{Comparison::Outcome::differ, 0, {}};
  if (copy.st.st_size == kept.st.st_size)
    answer = compare_descriptors(copy.fd.get(), kept.fd.get(), kept.st.st_size);
  if (answer.outcome == Comparison::Outcome::same) return Bytes::same;
  if (answer.outcome == Comparison::Outcome::failed &&
      answer.error.kind == ReadError::Kind::system) {
    reason = std::strerror(answer.error.errno_value);
    return Bytes::unreadable;
  }
  Digest digest;
  ReadError error;
  bool kept_as_scanned =
      kept_proven ||
      (digest_descriptor(kept.fd.get(), kept.st.st_size, digest, error) && digest == group.digest);
  if (kept_as_scanned)
    return copy_unchanged && copy_record.entry->from_cache ? Bytes::copy_misdigested
                                                           : Bytes::copy_changed;
  return kept_unchanged && keep_record.entry->from_cache ? Bytes::kept_misdigested
                                                         : Bytes::kept_changed;
}

// Holds back the signals that end a run while one removal and its report happen.
class TerminationHeld {
 public:
  TerminationHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~TerminationHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  TerminationHeld(const TerminationHeld&) = delete;
  TerminationHeld& operator=(const TerminationHeld&) = delete;

 private:
  sigset_t before_;
};

enum class Removal { removed, skipped, put_back, stopped };

// Removes the name `leaf` in `dir` (the path `path`) if it still names the held copy and neither
// file changed while they were checked, then checks the pair again and puts the copy back when
// the survivor went with it or either one changed.
Removal remove_name(const Plan& plan, const PlanFile& keep, const HeldFile& kept, HeldFile& copy,
                    int dir, const std::string& leaf, const char* path,
                    const RemovalReport& report) {
  const char* keep_path = keep.entry->path;
  auto skip = [&](const std::string& line) {
    return report(false, line) ? Removal::skipped : Removal::stopped;
  };
  TerminationHeld held;
  struct stat named, copy_now, kept_now;
  if (fstatat(dir, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
    return skip(fmt("%s: %s", path, std::strerror(errno)));
  if (!same_file(named, copy.st))
    return skip(fmt("%s: not deleted: it was replaced by another file", path));
  if (fstat(copy.fd.get(), &copy_now) != 0 || !same_status(copy_now, copy.st))
    return skip(fmt("%s: not deleted: it changed while it was checked", path));
  if (fstat(kept.fd.get(), &kept_now) != 0 || !same_status(kept_now, kept.st))
    return skip(
        fmt("%s: not deleted: the kept file %s changed while it was checked", path, keep_path));
  if (g_before_unlink) g_before_unlink(path);
  if (unlinkat(dir, leaf.c_str(), 0) != 0) return skip(fmt("%s: %s", path, std::strerror(errno)));

  KeptLook after = look_at_kept_again(plan, keep, kept, kept_now);
  bool kept_went = after.state == KeptLook::State::gone;
  bool kept_changed =
      !kept_went && (after.state != KeptLook::State::intact || !same_status(kept_now, kept.st));
  bool copy_read = fstat(copy.fd.get(), &copy_now) == 0;
  bool copy_changed = !copy_read || !same_bytes_status(copy, copy_now);
  if (!kept_went && !kept_changed && !copy_changed) {
    copy.st = copy_now;  // what its further names must show: its own removal moved the times
    return report(true, fmt("deleted %s", path)) ? Removal::removed : Removal::stopped;
  }

  std::string failed =
      copy_read ? put_back(copy.fd.get(), copy_now, dir, leaf) : std::strerror(errno);
  std::string line;
  if (kept_went)
    line = failed.empty()
               ? fmt("%s: not deleted: it was the kept file %s under another name; its content was "
                     "put back",
                     path, keep_path)
               : fmt("%s: removing it removed the kept file %s too, and putting it back failed: %s",
                     path, keep_path, failed.c_str());
  else if (kept_changed)
    line = failed.empty()
               ? fmt("%s: not deleted: the kept file %s changed during the removal; the copy was "
                     "put back",
                     path, keep_path)
               : fmt("%s: removed while the kept file %s changed, and putting it back failed: %s",
                     path, keep_path, failed.c_str());
  else
    line = failed.empty()
               ? fmt("%s: not deleted: it changed during its removal and was put back", path)
               : fmt("%s: removed while it changed, and putting it back failed: %s", path,
                     failed.c_str());
  return report(false, line) ? Removal::put_back : Removal::stopped;
}

// The copy's further names, each checked to still name the held copy, once its first name went.
Removal remove_other_names(const Plan& plan, const PlanFile& keep, const HeldFile& kept,
                           HeldFile& held, const PlanFile& copy, const RemovalReport& report) {
  for (uint32_t n = 0; n < copy.names_count; ++n) {
    const char* other = plan.other_names[copy.names_first + n];
    std::string leaf;
    TreeMiss miss;
    Descriptor dir = open_parent(plan.root, other, leaf, miss);
    Removal removal = Removal::skipped;
    if (dir.valid())
      removal = remove_name(plan, keep, kept, held, dir.get(), leaf, other, report);
    else if (!report(false, copy_miss(other, miss)))
      removal = Removal::stopped;
    if (removal == Removal::put_back || removal == Removal::stopped) return removal;
  }
  return Removal::removed;
}

// The survivor's side of a group's removals.
struct KeptSide {
  const Plan& plan;
  const PlanGroup& group;
  const PlanFile& keep;
  Descriptor dir;  // the directory it was found in, and its name there
  std::string name;
  HeldFile file;
  std::string problem;    // set once the survivor cannot vouch for any copy of the group
  struct timespec limit;  // of ctime_proof_limit
};

// Removes one copy with all its names, if the survivor still vouches for it.
Removal remove_copy(KeptSide& kept, const PlanFile& copy, const RemovalReport& report) {
  const Plan& plan = kept.plan;
  const char* path = copy.entry->path;
  const char* keep_path = kept.keep.entry->path;
  auto skip = [&](const std::string& line) {
    return report(false, line) ? Removal::skipped : Removal::stopped;
  };
  if (copy.entry->via_link) return skip(fmt("%s: not deleted: reached through a link", path));
  std::string problem =
      kept.problem.empty()
          ? look_at_kept(kept.file, kept.dir.get(), kept.name, kept.file.st).problem
          : kept.problem;
  if (!problem.empty())
    return skip(fmt("%s: not deleted: the kept file %s %s", path, keep_path, problem.c_str()));

  std::string name;
  TreeMiss miss;
  Descriptor dir = open_parent(plan.root, path, name, miss);
  HeldFile held;
  if (dir.valid()) held.hold(open_regular(dir.get(), name, held.st, miss));
  if (!held.fd.valid()) return skip(copy_miss(path, miss));
  if (!is_recorded(held.st, copy))
    return skip(fmt("%s: not deleted: it was replaced by another file", path));
  std::string reason;
  const Bytes outcome =
      confirm_bytes(kept.group, copy, kept.keep, held, kept.file, kept.limit, reason);
  switch (outcome) {
    case Bytes::same: break;
    case Bytes::kept_changed:
    case Bytes::kept_misdigested:
      kept.problem = outcome == Bytes::kept_changed
                         ? "has other content now"
                         : "does not hold the digest the digest cache gave it";
      return skip(
          fmt("%s: not deleted: the kept file %s %s", path, keep_path, kept.problem.c_str()));
    case Bytes::copy_changed:
      return skip(fmt("%s: not deleted: its content changed since the scan", path));
    case Bytes::copy_misdigested:
      return skip(
          fmt("%s: not deleted: its bytes differ from the kept file %s; the digest cache "
              "gave it a wrong digest",
              path, keep_path));
    case Bytes::unreadable:
      return skip(fmt("%s: not deleted: comparing it with the kept file %s failed: %s", path,
                      keep_path, reason.c_str()));
  }
  Removal removal = remove_name(plan, kept.keep, kept.file, held, dir.get(), name, path, report);
  return removal == Removal::removed
             ? remove_other_names(plan, kept.keep, kept.file, held, copy, report)
             : removal;
}

}  // namespace

bool confirm_deletion(uint64_t copies, ActOutput output) {
  std::FILE* stream = output == ActOutput::report ? stdout : stderr;
  std::fputs(fmt("Delete %zu files? [y/N] ", static_cast<size_t>(copies)).c_str(), stream);
  std::fflush(stream);
  char answer[8];
  if (!std::fgets(answer, sizeof answer, stdin)) return false;
  return answer[0] == 'y' || answer[0] == 'Y';
}

bool remove_copies(const Plan& plan, const PlanGroup& group, const RemovalReport& report) {
  const PlanFile& keep = plan.files[group.first];
  TreeMiss miss;
  KeptSide kept{plan, group, keep, {}, "", {}, "", ctime_proof_limit(plan.walk_start)};
  kept.dir = open_parent(plan.root, keep.entry->path, kept.name, miss);
  if (kept.dir.valid()) kept.file.hold(open_regular(kept.dir.get(), kept.name, kept.file.st, miss));
  if (!kept.file.fd.valid())
    kept.problem = kept_miss(miss).problem;
  else if (!is_recorded(kept.file.st, keep))
    kept.problem = "was replaced by another file";
  for (uint32_t i = 1; i < group.count && !stop_requested(); ++i) {
    Removal removal;
    {
      StopHeldOff whole;  // a copy's checks and removal, once begun, end with its line
      removal = remove_copy(kept, plan.files[group.first + i], report);
    }
    if (removal == Removal::removed) count_file_removed();
    if (removal == Removal::stopped) return false;
    if (removal == Removal::put_back) break;
  }
  return true;
}
