/*
 * Runs a program in the background with its output in two files of a temporary directory, so that
 * it cannot block on a full pipe and the test can reread what was written so far. A pid_ above 0
 * means the fork worked, and status_ stays negative until finish() has collected the program's
 * end; signal(), finish() and the destructor rely on both.
 */
#include "tests/kit/running_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

constexpr int kPollMs = 10;

int open_output(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

}  // namespace

RunningProgram::RunningProgram(const std::vector<std::string>& argv,
                               const ProgramOptions& options) {
  int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int out = open_output(dir_ / "out");
  int err = open_output(dir_ / "err");
  if (in >= 0 && out >= 0 && err >= 0) {
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      exec_child(argv, options);
    }
  }
  for (int fd : {in, out, err})
    if (fd >= 0) close(fd);
}

RunningProgram::~RunningProgram() {
  // With a timeout of 0, finish() checks once and then kills.
  if (pid_ > 0 && status_ < 0) finish(0);
}

void RunningProgram::signal(int number) const {
  // Once the program is reaped its pid may belong to another process, so it is no longer
  // signalled.
  if (pid_ > 0 && status_ < 0) kill(pid_, number);
}

std::string RunningProgram::out() const { return read_file(dir_ / "out"); }
std::string RunningProgram::err() const { return read_file(dir_ / "err"); }

bool RunningProgram::wait_for_output(const std::string& text, int timeout_ms) const {
  for (int waited = 0;; waited += kPollMs) {
    if (out().find(text) != std::string::npos || err().find(text) != std::string::npos) return true;
    // Output is checked before the time, so a timeout of 25 ms looks at 0, 10, 20 and 30 ms. Only
    // the sleeps are counted.
    if (waited >= timeout_ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

ProgramRun RunningProgram::finish(int timeout_ms) {
  ProgramRun run;
  if (pid_ <= 0) return run;
  int status = 0;
  // A repeated call skips the loop and returns the stored status.
  for (int waited = 0; status_ < 0; waited += kPollMs) {
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno != EINTR)) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (waited >= timeout_ms) {
      kill(pid_, SIGKILL);
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      status_ = 128 + SIGKILL;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  run.out = out();
  run.err = err();
  run.status = status_;
  return run;
}
