// Extraction never leaves the destination: the destination itself and every directory on the way
// are opened with O_NOFOLLOW, paths are relative without "." or ".." parts, files are
// created with O_EXCL | O_NOFOLLOW, and only files, directories and symbolic links are made.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/zolvo/operations.h"
#include "tools/zolvo/reader.h"

namespace zolvo {

namespace {

// The extracted tree is handed on to other tools (tar, zip, rm), and some of them recurse once per
// level: GNU tar overflows its stack on a path of 30,000 levels. A path that fits in one system
// call is one they all take.
constexpr size_t kMaxExtractedPath = PATH_MAX - 1;

std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

struct MtimePair {
  timespec times[2];
};

// Access and modification times both set to the entry's modification time.
MtimePair mtime_pair(const EntryHeader& h) { return {{{h.mtime, 0}, {h.mtime, 0}}}; }

// A descriptor of the directory that holds the path's last component (`leaf`), creating the
// missing directories on the way; -1 with `err` when something other than a directory is there.
int open_parent(int root, const std::string& path, std::string& leaf, std::string& err) {
  int fd = dup(root);
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) {
      leaf = path.substr(start);
      return fd;
    }
    std::string part = path.substr(start, slash - start);
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = openat(fd, part.c_str(), flags);
    if (next < 0 && errno == ENOENT && (mkdirat(fd, part.c_str(), 0700) == 0 || errno == EEXIST)) {
      next = openat(fd, part.c_str(), flags);
    }
    if (next < 0) {
      err = errno == ELOOP || errno == ENOTDIR ? part + ": not a directory on the way"
                                               : errno_text(part);
      close(fd);
      return -1;
    }
    close(fd);
    fd = next;
    start = slash + 1;
  }
}

// Makes room for the new entry; an existing directory is kept for a directory entry.
bool clear_spot(int dir, const std::string& leaf, EntryType type, bool overwrite,
                std::string& err) {
  struct stat st;
  if (fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    err = errno_text(leaf);
    return false;
  }
  if (type == EntryType::directory && S_ISDIR(st.st_mode)) return true;
  if (!overwrite) {
    err = "exists (use -y to overwrite)";
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    err = "a directory is in the way";
    return false;
  }
  if (unlinkat(dir, leaf.c_str(), 0) != 0) {
    err = errno_text(leaf);
    return false;
  }
  return true;
}

bool write_file(int dir, const std::string& leaf, const EntryHeader& h, const EntryBytes& content,
                std::string& err) {
  int fd = openat(dir, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    err = errno_text(leaf);
    return false;
  }
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno_text(leaf);
      close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  fchmod(fd, h.mode & 0777);
  futimens(fd, mtime_pair(h).times);
  if (close(fd) != 0) {
    err = errno_text(leaf);
    return false;
  }
  return true;
}

bool place_entry(int root, const EntryHeader& h, const EntryBytes& content, bool overwrite,
                 std::string& err) {
  std::string leaf;
  int dir = open_parent(root, h.path, leaf, err);
  if (dir < 0) return false;
  bool ok = clear_spot(dir, leaf, h.type, overwrite, err);
  if (ok && h.type == EntryType::file) {
    ok = write_file(dir, leaf, h, content, err);
  } else if (ok && h.type == EntryType::directory) {
    if (mkdirat(dir, leaf.c_str(), 0700) != 0 && errno != EEXIST)
      ok = false, err = errno_text(leaf);
  } else if (ok) {
    std::string target(reinterpret_cast<const char*>(content.data()), content.size());
    if (target.empty() || target.find('\0') != std::string::npos) {
      ok = false, err = "bad symbolic link target";
    } else if (symlinkat(target.c_str(), dir, leaf.c_str()) != 0) {
      ok = false, err = errno_text(leaf);
    } else {
      utimensat(dir, leaf.c_str(), mtime_pair(h).times, AT_SYMLINK_NOFOLLOW);
    }
  }
  close(dir);
  return ok;
}

// Directory modes and times are set last: files written into them would change the times, and a
// read-only mode would stop the writing.
void finish_directory(int root, const EntryHeader& h) {
  std::string leaf, err;
  int dir = open_parent(root, h.path, leaf, err);
  if (dir < 0) return;
  int fd = openat(dir, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    fchmod(fd, h.mode & 0777);
    futimens(fd, mtime_pair(h).times);
    close(fd);
  }
  close(dir);
}

}  // namespace

int extract_archive(const std::string& archive, const std::string& dest, bool overwrite) {
  ArchiveReader r;
  std::string err;
  if (!open_archive(archive, r, err)) {
    std::fprintf(stderr, "zolvo: %s: %s\n", archive.c_str(), err.c_str());
    return 1;
  }
  mkdir(dest.c_str(), 0777);  // one level; an existing directory is used as it is
  // A link at the destination's name is not followed either: it may have been planted to lead
  // the extraction elsewhere ("dest/" still follows one on purpose).
  int root = open(dest.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (root < 0) {
    const int open_errno = errno;
    struct stat st;
    const bool link = lstat(dest.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    std::fprintf(stderr, "zolvo: %s: %s\n", dest.c_str(),
                 link ? "Is a symbolic link" : std::strerror(open_errno));
    close_archive(r);
    return 1;
  }
  int rc = 0;
  std::vector<EntryHeader> dirs;
  EntryHeader h;
  EntryBytes stored, content;
  for (;;) {
    int got = next_entry(r, h, err);
    if (got == 0) break;
    if (got < 0 || !read_stored(r, h, stored, err)) {
      std::fprintf(stderr, "zolvo: %s: %s\n", archive.c_str(), err.c_str());
      rc = 1;
      break;
    }
    long long fixed = 0;
    if (!is_safe_path(h.path)) {
      std::fprintf(stderr, "zolvo: %s: unsafe path, not extracted\n", h.path.c_str());
      rc = 1;
    } else if (h.path.size() > kMaxExtractedPath) {
      std::fprintf(stderr, "zolvo: %.40s...: path of %zu bytes (at most %zu), not extracted\n",
                   h.path.c_str(), h.path.size(), kMaxExtractedPath);
      rc = 1;
    } else if (!unpack_entry(h, stored, content, fixed, err) ||
               !place_entry(root, h, content, overwrite, err)) {
      std::fprintf(stderr, "zolvo: %s: %s\n", h.path.c_str(), err.c_str());
      rc = 1;
    } else {
      if (fixed > 0) {
        std::fprintf(stderr, "zolvo: repaired %lld bytes in %s\n", fixed, h.path.c_str());
      }
      if (h.type == EntryType::directory) dirs.push_back(h);
    }
  }
  for (size_t i = dirs.size(); i-- > 0;) finish_directory(root, dirs[i]);
  close(root);
  close_archive(r);
  return rc;
}

}  // namespace zolvo
