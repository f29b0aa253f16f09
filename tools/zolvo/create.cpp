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
  std::string error;
};

bool fail(Writer& w, const std::string& path, const char* what) {
  w.error = path + ": " + what;
  return false;
}

bool write_entry(Writer& w, EntryHeader& h, EntrySource& source, const std::string& disk) {
  return append_entry(w.out, h, source, disk, w.options->level, w.options->ecc, w.error);
}

bool add_file(Writer& w, EntryHeader& h, const std::string& disk) {
  EntrySource source;
  source.fd = open(disk.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (source.fd < 0) return fail(w, disk, std::strerror(errno));
  bool ok = write_entry(w, h, source, disk);
  close(source.fd);
  return ok;
}

bool add_tree(Writer& w, const std::string& disk, const std::string& name) {
  struct stat st;
  if (lstat(disk.c_str(), &st) != 0) return fail(w, disk, std::strerror(errno));
  if (st.st_dev == w.skip_dev && st.st_ino == w.skip_ino) return true;
  EntryHeader h;
  h.path = name;
  h.mode = st.st_mode & 07777;
  h.mtime = st.st_mtime;
  if (S_ISREG(st.st_mode)) return add_file(w, h, disk);
  EntrySource link;
  if (S_ISLNK(st.st_mode)) {
    char target[PATH_MAX];
    ssize_t n = readlink(disk.c_str(), target, sizeof target);
    if (n < 0) return fail(w, disk, std::strerror(errno));
    link.bytes.assign(target, static_cast<size_t>(n));
    h.type = EntryType::symlink;
    h.flags = kFlagNotFile;
    return write_entry(w, h, link, disk);
  }
  if (!S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "zolvo: skipping %s (not a file, directory or symbolic link)\n",
                 disk.c_str());
    return true;
  }
  h.type = EntryType::directory;
  h.flags = kFlagNotFile;
  EntrySource nothing;
  if (!name.empty() && !write_entry(w, h, nothing, disk)) return false;
  DIR* d = opendir(disk.c_str());
  if (!d) return fail(w, disk, std::strerror(errno));
  std::vector<std::string> children;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      children.push_back(e->d_name);
    }
  }
  closedir(d);
  std::sort(children.begin(), children.end());
  for (const std::string& child : children) {
    std::string child_name = name.empty() ? child : name + "/" + child;
    if (!add_tree(w, disk + "/" + child, child_name)) return false;
  }
  return true;
}

// The name the source is stored under: its last component; "/" stores its contents bare.
std::string top_name(const std::string& source) {
  std::string path = source;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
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
const int kStopSignals[2] = {SIGINT, SIGTERM};

void remove_partial_and_stop(int signal) {
  if (g_partial) unlink(g_partial);
  raise(signal);  // the handler was reset on entry: this time the signal ends the process
}

// Interrupted, the archiver removes the partial archive first. Signals ignored by whoever
// started it stay ignored.
void guard_partial(const std::string& temp, struct sigaction saved[2]) {
  g_partial = temp.c_str();
  struct sigaction action = {};
  action.sa_handler = remove_partial_and_stop;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 2; ++i) {
    sigaction(kStopSignals[i], nullptr, &saved[i]);
    if (saved[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &action, nullptr);
  }
}

void unguard_partial(const struct sigaction saved[2]) {
  for (int i = 0; i < 2; ++i) sigaction(kStopSignals[i], &saved[i], nullptr);
  g_partial = nullptr;
}

mode_t current_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

int create_archive(const CreateOptions& options) {
  struct stat st;
  if (!options.overwrite && lstat(options.archive.c_str(), &st) == 0) {
    std::fprintf(stderr, "zolvo: %s exists (use -y to overwrite)\n", options.archive.c_str());
    return 1;
  }
  // Written beside the target and renamed into place, so a failed run leaves no partial archive.
  std::string temp = options.archive + ".partXXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    std::fprintf(stderr, "zolvo: cannot create %s: %s\n", temp.c_str(), std::strerror(errno));
    return 1;
  }
  struct sigaction saved[2];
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
            add_tree(w, options.source, top_name(options.source)) &&
            append_bytes(w.out, end, sizeof end, w.error);
  // An entry stored after all may have left bytes of its deflated attempt beyond the end.
  if (ok && ftruncate(fd, static_cast<off_t>(w.out.end)) != 0) {
    ok = fail(w, options.archive, std::strerror(errno));
  }
  fchmod(fd, 0666 & ~current_umask());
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
