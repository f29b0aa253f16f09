#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/zolvo/container.h"
#include "tools/zolvo/operations.h"
#include "tools/zolvo/reed_solomon.h"

namespace zolvo {

namespace {

struct Writer {
  FILE* out = nullptr;
  const CreateOptions* options = nullptr;
  dev_t skip_dev = 0;  // the archive being written, when it lies inside the source tree
  ino_t skip_ino = 0;
  std::string error;
};

bool fail(Writer& w, const std::string& path, const char* what) {
  w.error = path + ": " + what;
  return false;
}

bool read_whole(const std::string& path, std::vector<uint8_t>& data, std::string& err) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    err = std::strerror(errno);
    return false;
  }
  data.clear();
  uint8_t buffer[1 << 16];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    data.insert(data.end(), buffer, buffer + n);
  }
  close(fd);
  return true;
}

bool put_bytes(FILE* out, const void* data, size_t n) {
  return n == 0 || std::fwrite(data, 1, n, out) == n;
}

bool write_entry(Writer& w, EntryHeader& h, const std::vector<uint8_t>& content) {
  const CreateOptions& o = *w.options;
  if (h.path.size() > 0xffff) return fail(w, h.path, "path too long for the container");
  h.original = content.size();
  h.crc = content_crc(content.data(), content.size());
  h.level = h.type == EntryType::directory ? 0 : static_cast<uint8_t>(o.level);
  std::vector<uint8_t> stored;
  if (o.level > 0 && !content.empty()) {
    uLongf len = compressBound(content.size());
    stored.resize(len);
    if (compress2(stored.data(), &len, content.data(), content.size(), o.level) != Z_OK) {
      return fail(w, h.path, "deflate failed");
    }
    stored.resize(len);
    h.flags |= kFlagDeflated;
  }
  if (!(h.flags & kFlagDeflated) || stored.size() >= content.size()) {  // stored, or incompressible
    h.flags &= static_cast<uint8_t>(~kFlagDeflated);
    stored = content;
  }
  h.blob = stored.size();
  h.ecc = static_cast<uint8_t>(o.ecc);
  int nsym = parity_symbols(o.ecc);
  if (nsym > 0) {
    h.flags |= kFlagParity;
    stored.resize(h.blob + rs_parity_bytes(h.blob, nsym));
    rs_protect(stored.data(), h.blob, nsym);
  }
  h.stored = stored.size();
  uint8_t raw[kEntryHeaderBytes];
  encode_entry_header(h, raw);
  if (!put_bytes(w.out, raw, sizeof raw) || !put_bytes(w.out, h.path.data(), h.path.size()) ||
      !put_bytes(w.out, stored.data(), stored.size())) {
    return fail(w, o.archive, std::strerror(errno));
  }
  return true;
}

bool add_tree(Writer& w, const std::string& disk, const std::string& name) {
  struct stat st;
  if (lstat(disk.c_str(), &st) != 0) return fail(w, disk, std::strerror(errno));
  if (st.st_dev == w.skip_dev && st.st_ino == w.skip_ino) return true;
  EntryHeader h;
  h.path = name;
  h.mode = st.st_mode & 07777;
  h.mtime = st.st_mtime;
  std::vector<uint8_t> content;
  std::string err;
  if (S_ISREG(st.st_mode)) {
    if (!read_whole(disk, content, err)) return fail(w, disk, err.c_str());
    return write_entry(w, h, content);
  }
  if (S_ISLNK(st.st_mode)) {
    char target[PATH_MAX];
    ssize_t n = readlink(disk.c_str(), target, sizeof target);
    if (n < 0) return fail(w, disk, std::strerror(errno));
    content.assign(target, target + n);
    h.type = EntryType::symlink;
    h.flags = kFlagNotFile;
    return write_entry(w, h, content);
  }
  if (!S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "zolvo: skipping %s (not a file, directory or symbolic link)\n",
                 disk.c_str());
    return true;
  }
  h.type = EntryType::directory;
  h.flags = kFlagNotFile;
  if (!name.empty() && !write_entry(w, h, content)) return false;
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
  w.out = fdopen(fd, "wb");
  if (!w.out) {
    std::fprintf(stderr, "zolvo: %s: %s\n", temp.c_str(), std::strerror(errno));
    close(fd);
    unlink(temp.c_str());
    unguard_partial(saved);
    return 1;
  }
  if (fstat(fd, &st) == 0) {
    w.skip_dev = st.st_dev;
    w.skip_ino = st.st_ino;
  }
  uint8_t header[kFileHeaderBytes];
  write_file_header(header);
  uint8_t end[kEntryHeaderBytes] = {};
  bool ok = put_bytes(w.out, header, sizeof header) || fail(w, options.archive, std::strerror(errno));
  ok = ok && add_tree(w, options.source, top_name(options.source));
  if (ok && !put_bytes(w.out, end, sizeof end)) ok = fail(w, options.archive, std::strerror(errno));
  fchmod(fd, 0666 & ~current_umask());
  if (std::fclose(w.out) != 0 && ok) ok = fail(w, options.archive, std::strerror(errno));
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
