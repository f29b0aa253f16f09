#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/output_target.h"
#include "tools/zolvo/container.h"
#include "tools/zolvo/entry_writer.h"
#include "tools/zolvo/operations.h"

namespace zolvo {

namespace {

struct Writer {
  ArchiveOut out;
  const CreateOptions* options = nullptr;
  dev_t skip_dev = 0;  // the archive being written, when it lies inside the source tree
  ino_t skip_ino = 0;
  bool private_content = false;  // some entry's content is not open to others
  std::string error;
};

bool fail(Writer& w, const std::string& path, const char* what) {
  w.error = path + ": " + what;
  return false;
}

bool fail_errno(Writer& w, const std::string& path) { return fail(w, path, std::strerror(errno)); }

// A file others may not read, or a directory they may not list or enter, keeps its content from
// them; an archive of it must not hand the content out.
void note_access(Writer& w, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return;
  mode_t open_to_others = S_ISDIR(st.st_mode) ? (S_IROTH | S_IXOTH) : S_IROTH;
  if ((st.st_mode & open_to_others) != open_to_others) w.private_content = true;
}

EntryHeader header_for(const std::string& name, const struct stat& st) {
  EntryHeader h;
  h.path = name;
  h.mode = st.st_mode & 07777;
  h.mtime = st.st_mtime;
  return h;
}

bool write_entry(Writer& w, EntryHeader& h, EntrySource& source, const std::string& disk) {
  return append_entry(w.out, h, source, disk, w.options->level, w.options->ecc, w.error);
}

// The regular file `leaf` of the directory `dir`, opened by the name and stored with what the
// open file itself says: nothing swapped in after the listing (a link, a FIFO) is followed or
// waited on.
bool add_file(Writer& w, int dir, const char* leaf, const std::string& name,
              const std::string& disk) {
  EntrySource source;
  source.fd = openat(dir, leaf, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (source.fd < 0) return fail_errno(w, disk);
  struct stat st;
  bool ok = fstat(source.fd, &st) == 0 || fail_errno(w, disk);
  if (ok && !S_ISREG(st.st_mode)) ok = fail(w, disk, "changed while being archived");
  if (ok) {
    note_access(w, st);
    EntryHeader h = header_for(name, st);
    ok = write_entry(w, h, source, disk);
  }
  close(source.fd);
  return ok;
}

bool add_link(Writer& w, int dir, const char* leaf, const std::string& name,
              const std::string& disk, const struct stat& st) {
  std::vector<char> target(PATH_MAX);
  ssize_t n = readlinkat(dir, leaf, target.data(), target.size());
  if (n < 0) return fail_errno(w, disk);
  EntrySource link;
  link.bytes.assign(target.data(), static_cast<size_t>(n));
  EntryHeader h = header_for(name, st);
  h.type = EntryType::symlink;
  h.flags = kFlagNotFile;
  return write_entry(w, h, link, disk);
}

// One directory of the walk: its own descriptor while it is the current one, its identity to
// check the way back up, and the names still to visit.
struct Level {
  dev_t dev = 0;
  ino_t ino = 0;
  size_t name_length = 0;             // of the entry path `Walk::name` while inside this directory
  size_t disk_length = 0;             // of `Walk::disk`
  std::vector<std::string> children;  // sorted
  size_t next = 0;
};

// The depth-first walk, with an explicit work list instead of recursion, so any depth the file
// system holds is taken. Only the current directory is open: a child is opened from it with
// O_NOFOLLOW, and the way back is its "..", checked against the parent's identity, so no path is
// ever resolved again and a directory swapped for a link mid-walk leads nowhere else.
struct Walk {
  Writer& w;
  std::vector<Level> levels;
  int current = -1;
  std::string name;  // entry path of the current directory
  std::string disk;  // for messages: the source path and the names below it

  explicit Walk(Writer& writer) : w(writer) {}
  ~Walk() {
    if (current >= 0) close(current);
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  // Enters the directory `fd` (already open), reading its names.
  bool enter(int fd, const struct stat& st) {
    DIR* listing = fdopendir(dup(fd));
    if (!listing) {
      close(fd);
      return fail_errno(w, disk);
    }
    Level level;
    level.dev = st.st_dev;
    level.ino = st.st_ino;
    level.name_length = name.size();
    level.disk_length = disk.size();
    errno = 0;
    while (dirent* e = readdir(listing)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        level.children.push_back(e->d_name);
    }
    const int read_errno = errno;
    closedir(listing);
    if (read_errno != 0) {
      close(fd);
      errno = read_errno;
      return fail_errno(w, disk);
    }
    std::sort(level.children.begin(), level.children.end());
    if (current >= 0) close(current);
    current = fd;
    levels.push_back(std::move(level));
    return true;
  }

  // Back to the parent directory, which must still be the one we came from.
  bool leave() {
    levels.pop_back();
    if (levels.empty()) return true;
    const Level& parent = levels.back();
    int up = openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (up < 0 || fstat(up, &st) != 0 || st.st_dev != parent.dev || st.st_ino != parent.ino) {
      if (up >= 0) close(up);
      return fail(w, disk, "moved while being archived");
    }
    close(current);
    current = up;
    name.resize(parent.name_length);
    disk.resize(parent.disk_length);
    return true;
  }

  bool visit(std::string child) {  // a copy: entering a directory moves the levels
    const Level& here = levels.back();
    name.resize(here.name_length);
    disk.resize(here.disk_length);
    const std::string child_name = name.empty() ? child : name + "/" + child;
    const std::string child_disk = disk + "/" + child;
    struct stat st;
    if (fstatat(current, child.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return fail_errno(w, child_disk);
    if (st.st_dev == w.skip_dev && st.st_ino == w.skip_ino) return true;
    if (S_ISREG(st.st_mode)) return add_file(w, current, child.c_str(), child_name, child_disk);
    if (S_ISLNK(st.st_mode)) return add_link(w, current, child.c_str(), child_name, child_disk, st);
    if (!S_ISDIR(st.st_mode)) {
      std::fprintf(stderr, "zolvo: skipping %s (not a file, directory or symbolic link)\n",
                   child_disk.c_str());
      return true;
    }
    int fd = openat(current, child.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &st) != 0) {
      if (fd >= 0) close(fd);
      return fail_errno(w, child_disk);
    }
    name = child_name;
    disk = child_disk;
    return add_directory_entry(st) && enter(fd, st);
  }

  bool add_directory_entry(const struct stat& st) {
    note_access(w, st);
    if (name.empty()) return true;  // the contents of "/" are stored bare
    EntryHeader h = header_for(name, st);
    h.type = EntryType::directory;
    h.flags = kFlagNotFile;
    EntrySource nothing;
    return write_entry(w, h, nothing, disk);
  }

  // The whole tree below the open directory `fd`, stored under `top`.
  bool run(int fd, const struct stat& st, const std::string& top, const std::string& source) {
    name = top;
    disk = source;
    if (!add_directory_entry(st) || !enter(fd, st)) return false;
    while (!levels.empty()) {
      Level& here = levels.back();
      if (here.next == here.children.size()) {
        if (!leave()) return false;
        continue;
      }
      if (!visit(here.children[here.next++])) return false;
    }
    return true;
  }
};

// The source itself: a link is stored as a link, a file as a file, a directory with all it
// holds; opened without following a link, like everything below it.
bool add_source(Writer& w, const std::string& source, const std::string& top) {
  struct stat st;
  if (lstat(source.c_str(), &st) != 0) return fail_errno(w, source);
  if (S_ISLNK(st.st_mode)) return add_link(w, AT_FDCWD, source.c_str(), top, source, st);
  if (S_ISREG(st.st_mode)) return add_file(w, AT_FDCWD, source.c_str(), top, source);
  if (!S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "zolvo: skipping %s (not a file, directory or symbolic link)\n",
                 source.c_str());
    return true;
  }
  int fd = open(source.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    return fail_errno(w, source);
  }
  Walk walk(w);
  return walk.run(fd, st, top, source);
}

// The name the source is stored under: its last component; "/" stores its contents bare.
std::string top_name(const std::string& source) {
  std::string path = source;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  // These forms hold no usable name, so the resolved path supplies it: "." inside /work/demo gives
  // "demo". If realpath fails, the name stays empty.
  if (name.empty() || name == "." || name == "..") {
    char* real = realpath(source.c_str(), nullptr);
    std::string resolved = real ? real : "";
    std::free(real);
    name = resolved.substr(resolved.rfind('/') + 1);
  }
  return name;
}

// The partly written archive while it is being written, for the signal handler.
const char* volatile g_partial = nullptr;
// Signals that end the run: the partial archive goes first. A file size limit makes the write
// fail instead (SIGXFSZ ignored), which the error path handles the same way.
const int kGuarded[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
constexpr int kGuardedCount = sizeof kGuarded / sizeof kGuarded[0];

void remove_partial_and_stop(int signal) {
  if (g_partial) unlink(g_partial);
  raise(signal);  // the handler was reset on entry: this time the signal ends the process
}

// Signals ignored by whoever started the archiver stay ignored.
void guard_partial(const std::string& temp, struct sigaction saved[kGuardedCount]) {
  g_partial = temp.c_str();
  struct sigaction action = {};
  action.sa_handler = remove_partial_and_stop;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int i = 0; i < kGuardedCount; ++i) {
    sigaction(kGuarded[i], nullptr, &saved[i]);
    if (saved[i].sa_handler == SIG_IGN) continue;
    sigaction(kGuarded[i], kGuarded[i] == SIGXFSZ ? &ignore : &action, nullptr);
  }
}

void unguard_partial(const struct sigaction saved[kGuardedCount]) {
  for (int i = 0; i < kGuardedCount; ++i) sigaction(kGuarded[i], &saved[i], nullptr);
  g_partial = nullptr;
}

mode_t current_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

int create_archive(const CreateOptions& options) {
  // Only a regular file is ever replaced: a link, FIFO or device at the name stays as it is.
  std::string refused;
  if (!ov_check_output_target(options.archive, refused)) {
    std::fprintf(stderr, "zolvo: cannot write %s: %s\n", options.archive.c_str(), refused.c_str());
    return 1;
  }
  struct stat st;
  if (!options.overwrite && lstat(options.archive.c_str(), &st) == 0) {
    std::fprintf(stderr, "zolvo: %s exists (use -y to overwrite)\n", options.archive.c_str());
    return 1;
  }
  // Written beside the target (0600 until it is complete) and renamed into place, so a failed
  // run leaves no partial archive and nobody reads one while it grows.
  std::string temp = options.archive + ".partXXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    std::fprintf(stderr, "zolvo: cannot create %s: %s\n", temp.c_str(), std::strerror(errno));
    return 1;
  }
  struct sigaction saved[kGuardedCount];
  guard_partial(temp, saved);
  Writer w;
  w.options = &options;
  w.out.name = options.archive;
  w.out.fd = fd;
  if (fstat(fd, &st) == 0) {
    w.skip_dev = st.st_dev;
    w.skip_ino = st.st_ino;
  }
  uint8_t header[kFileHeaderBytes];
  write_file_header(header);
  uint8_t end[kEntryHeaderBytes] = {};
  bool ok = append_bytes(w.out, header, sizeof header, w.error) &&
            add_source(w, options.source, top_name(options.source)) &&
            append_bytes(w.out, end, sizeof end, w.error);
  // An entry stored after all may have left bytes of its deflated attempt beyond the end.
  if (ok && ftruncate(fd, static_cast<off_t>(w.out.end)) != 0) {
    ok = fail(w, options.archive, std::strerror(errno));
  }
  // What others may not read in the tree, they may not read in the archive either.
  fchmod(fd, (w.private_content ? 0600 : 0666) & ~current_umask());
  if (close(fd) != 0 && ok) ok = fail(w, options.archive, std::strerror(errno));
  if (ok && rename(temp.c_str(), options.archive.c_str()) != 0) {
    ok = fail(w, options.archive, std::strerror(errno));
  }
  if (!ok) unlink(temp.c_str());
  unguard_partial(saved);
  if (!ok) {
    std::fprintf(stderr, "zolvo: %s\n", w.error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace zolvo
