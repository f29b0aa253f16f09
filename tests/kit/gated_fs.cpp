// gated_fs SOURCE MOUNTPOINT: shows SOURCE at MOUNTPOINT through FUSE, and holds every read of a
// file at a gate until the controlling test opens it, so that an action reading those files runs
// exactly as long as the test wants.
//
// Standard input is the control: a byte 'o' opens the gate, a byte 'c' closes it again (and
// "closed" is reported); its end opens the gate, unmounts and ends the program. Standard output
// reports "mounted" (or "error: REASON" and status 1) and then one "held PATH" line for every read
// that waits at the gate.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::string g_source;
std::mutex g_mu;
std::condition_variable g_opened;
bool g_open = false;

void report(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_mu);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void open_gate() {
  std::lock_guard<std::mutex> lock(g_mu);
  g_open = true;
  g_opened.notify_all();
}

void close_gate() {
  {
    std::lock_guard<std::mutex> lock(g_mu);
    g_open = false;
  }
  report("closed");
}

std::string source_of(const char* path) { return g_source + path; }

void* on_init(fuse_conn_info*, fuse_config* config) {
  // Every look-up and status comes here, so a change made through the mount shows at once.
  config->entry_timeout = 0;
  config->attr_timeout = 0;
  config->negative_timeout = 0;
  config->use_ino = 1;
  return nullptr;
}

int on_getattr(const char* path, struct stat* st, fuse_file_info*) {
  return lstat(source_of(path).c_str(), st) == 0 ? 0 : -errno;
}

int on_readlink(const char* path, char* buffer, size_t size) {
  ssize_t length = readlink(source_of(path).c_str(), buffer, size - 1);
  if (length < 0) return -errno;
  buffer[length] = '\0';
  return 0;
}

int on_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
  DIR* dir = opendir(source_of(path).c_str());
  if (!dir) return -errno;
  while (dirent* entry = readdir(dir)) {
    struct stat st {};
    st.st_ino = entry->d_ino;
    st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    if (fill(buffer, entry->d_name, &st, 0, fuse_fill_dir_flags(0))) break;
  }
  closedir(dir);
  return 0;
}

int on_open(const char* path, fuse_file_info* fi) {
  if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  int fd = open(source_of(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -errno;
  fi->fh = static_cast<uint64_t>(fd);
  return 0;
}

int on_read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  {
    std::unique_lock<std::mutex> lock(g_mu);
    if (!g_open) {
      std::fputs((std::string("held ") + path + "\n").c_str(), stdout);
      std::fflush(stdout);
      g_opened.wait(lock, [] { return g_open; });
    }
  }
  ssize_t got = pread(static_cast<int>(fi->fh), buffer, size, offset);
  return got < 0 ? -errno : static_cast<int>(got);
}

int on_release(const char*, fuse_file_info* fi) {
  close(static_cast<int>(fi->fh));
  return 0;
}

int on_unlink(const char* path) { return unlink(source_of(path).c_str()) == 0 ? 0 : -errno; }

// A file removed while open (as a deletion holds its copies) is first hidden under another name,
// so that it keeps a status until it is closed.
int on_rename(const char* from, const char* to, unsigned int flags) {
  if (flags != 0) return -EINVAL;
  return rename(source_of(from).c_str(), source_of(to).c_str()) == 0 ? 0 : -errno;
}

int on_statfs(const char*, struct statvfs* st) {
  return statvfs(g_source.c_str(), st) == 0 ? 0 : -errno;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: gated_fs SOURCE MOUNTPOINT\n", stderr);
    return 2;
  }
  g_source = argv[1];
  fuse_operations ops{};
  ops.init = on_init;
  ops.getattr = on_getattr;
  ops.readlink = on_readlink;
  ops.readdir = on_readdir;
  ops.open = on_open;
  ops.read = on_read;
  ops.release = on_release;
  ops.unlink = on_unlink;
  ops.rename = on_rename;
  ops.statfs = on_statfs;

  char name[] = "gated_fs";
  char* fuse_argv[] = {name, nullptr};
  fuse_args args = FUSE_ARGS_INIT(1, fuse_argv);
  fuse* fs = fuse_new(&args, &ops, sizeof ops, nullptr);
  fuse_opt_free_args(&args);
  if (!fs) {
    report("error: the FUSE session could not be made");
    return 1;
  }
  if (fuse_mount(fs, argv[2]) != 0) {
    const bool device = access("/dev/fuse", R_OK | W_OK) == 0;
    report(device ? "error: mounting a FUSE file system is refused here"
                  : "error: /dev/fuse cannot be opened");
    fuse_destroy(fs);
    return 1;
  }
  report("mounted");
  std::thread control([fs] {
    char byte;
    while (read(0, &byte, 1) == 1)
      if (byte == 'o')
        open_gate();
      else if (byte == 'c')
        close_gate();
    open_gate();
    fuse_exit(fs);
    fuse_unmount(fs);  // wakes the loop: the kernel ends the connection
  });
  fuse_loop_mt(fs, 0);
  control.join();
  fuse_destroy(fs);
  return 0;
}
