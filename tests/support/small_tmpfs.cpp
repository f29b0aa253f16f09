/*
 * Gives a test a small file system that it can fill without touching the real disk. The
 * constructor mounts a tmpfs in a mount namespace of its own, fill() uses up its space with one
 * file and empty() deletes that file.
 */
#include "tests/support/small_tmpfs.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kFiller = ".filler";

}  // namespace

SmallTmpfs::SmallTmpfs(const std::string& size) {
  auto refused = [&](const char* step) {
    why_not_ = std::string(step) + ": " + std::strerror(errno);
    return false;
  };
  // The mount must not reach the machine's own namespace, whatever propagation it has.
  const std::string options = "size=" + size + ",mode=0700";
  // The first step that fails ends the chain, and refused() keeps its name and errno text in
  // why_not_.
  mounted_ =
      (unshare(CLONE_NEWNS) == 0 || refused("unshare(CLONE_NEWNS)")) &&
      (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ||
       refused("making / private")) &&
      (mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0 ||
       refused("mount tmpfs"));
}

SmallTmpfs::~SmallTmpfs() {
  // MNT_DETACH succeeds even while a file there is still open.
  if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
}

bool SmallTmpfs::fill() {
  const std::string filler = dir_ / kFiller;
  // O_APPEND makes a repeated fill() extend the filler instead of overwriting it.
  int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Down to single bytes, so even the filler's own last page is used up.
  std::vector<char> block(65536, 'f');
  for (size_t size = block.size(); size > 0;) {
    ssize_t wrote = write(fd, block.data(), size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) {
      if (errno != ENOSPC) break;
      // Each refusal halves the block, from 65536 down to 1; then 0 ends the loop.
      size /= 2;
    }
  }
  // The loop ends only after a failed write, so errno is that write's; close could change it.
  const bool full = errno == ENOSPC;
  close(fd);
  return full;
}

void SmallTmpfs::empty() { unlink((dir_ / kFiller).c_str()); }
