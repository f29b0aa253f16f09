/*
 * Runs the FUSE helper as a child process and talks to it over two pipes: single command bytes go
 * out on control_, text lines come back on status_. The constructor waits for the helper's first
 * line and turns anything but "mounted" into the reason held in unavailable_. Later calls read on
 * from the same stream, with pending_ carrying what arrived beyond the last line taken. Waiting
 * for a held read and closing the gate therefore consume each other's lines, and belong on one
 * thread.
 */
#include "tests/kit/gated_dir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "tests/kit/run_program.h"

namespace {

constexpr int kMountMs = 10000;
constexpr int kStopMs = 10000;

// The next line the helper wrote, without its newline; false at its end or after timeout_ms.
bool next_line(int fd, std::string& pending, int timeout_ms, std::string& line) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Looked up before the clock, so a line that has already arrived is returned even with a
    // timeout of 0. One read may bring several lines; the rest stay in pending.
    const size_t newline = pending.find('\n');
    if (newline != std::string::npos) {
      line = pending.substr(0, newline);
      pending.erase(0, newline + 1);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wait{fd, POLLIN, 0};
    int ready = poll(&wait, 1, static_cast<int>(left.count()));
    // A signal only restarts the wait, and the time left is worked out anew from the fixed
    // deadline.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

GatedDir::GatedDir(const std::string& source) {
  std::string pattern = (std::filesystem::temp_directory_path() / "twinsift-gated-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    unavailable_ = "no mount point could be made";
    return;
  }
  // Set before the steps that can still fail, so that stop() removes the directory after an early
  // return as well.
  mount_ = pattern;
  int control[2], status[2];
  // Close-on-exec keeps other programs the test starts from inheriting the control end; a copy
  // held there would hide the end of input from the helper. The dup2 copies in the child do not
  // carry the flag.
  if (pipe2(control, O_CLOEXEC) != 0) {
    unavailable_ = "pipe failed";
    return;
  }
  if (pipe2(status, O_CLOEXEC) != 0) {
    close(control[0]);
    close(control[1]);
    unavailable_ = "pipe failed";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(control[0], 0);
    dup2(status[1], 1);
    exec_child({GATED_FS_BIN, source, mount_}, {});
  }
  // With the child's ends closed here, a helper that dies shows up as end of file on status_
  // instead of a full timeout.
  close(control[0]);
  close(status[1]);
  control_ = control[1];
  status_ = status[0];
  std::string line;
  if (pid_ < 0)
    unavailable_ = "fork failed";
  else if (!next_line(status_, pending_, kMountMs, line))
    unavailable_ = "the FUSE helper did not start";
  else if (line.rfind("error: ", 0) == 0)
    unavailable_ = line.substr(7);
  else if (line != "mounted")
    unavailable_ = "the FUSE helper said: " + line;
}

GatedDir::~GatedDir() { stop(); }

bool GatedDir::wait_for_held_read(int timeout_ms, std::string* held) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string line;
  while (unavailable_.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (!next_line(status_, pending_, static_cast<int>(std::max<long long>(left.count(), 0)), line))
      return false;
    // Other lines, such as a late "closed", are skipped, and the deadline covers the whole search.
    if (line.rfind("held ", 0) == 0) {
      if (held) *held = mount_ + line.substr(5);
      return true;
    }
  }
  return false;
}

void GatedDir::open_gate() {
  // If the byte cannot be written the pipe is closed instead, and close_gate then returns false
  // from there on.
  if (control_ >= 0 && write(control_, "o", 1) != 1) close(std::exchange(control_, -1));
}

bool GatedDir::close_gate() {
  if (control_ < 0 || write(control_, "c", 1) != 1) return false;
  std::string line;
  // "held" lines reported before the confirmation are dropped here, so a later wait sees just
  // reads held after the closing.
  while (next_line(status_, pending_, kMountMs, line))
    if (line == "closed") return true;
  return false;
}

// The end of the control opens the gate and unmounts; a helper that does not end in time is
// killed, and its mount (dead once its server is gone) is detached here.
void GatedDir::stop() {
  // Must come before the wait: the end of its input is what tells the helper to finish.
  if (control_ >= 0) close(std::exchange(control_, -1));
  if (pid_ > 0) {
    int status = 0;
    for (int waited = 0; waitpid(pid_, &status, WNOHANG) == 0; waited += 10) {
      if (waited >= kStopMs) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
  }
  // Kept open until the helper has ended, as a report written to a pipe without a reader would
  // raise SIGPIPE in it.
  if (status_ >= 0) close(std::exchange(status_, -1));
  if (!mount_.empty()) {
    // Fails without effect when the helper has already unmounted; rmdir needs the mount gone.
    umount2(mount_.c_str(), MNT_DETACH);
    rmdir(mount_.c_str());
  }
}
