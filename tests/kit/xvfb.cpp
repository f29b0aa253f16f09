#include "tests/kit/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

Xvfb::Xvfb(const std::string& screen, const std::string& display) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    error_ = "pipe failed";
    return;
  }
  // -displayfd lets the server pick a free display number and write it once it accepts clients.
  std::string fd = std::to_string(ready[1]);
  // -noreset: a server that resets when its last client leaves refuses the next test program
  // for a moment.
  std::vector<std::string> argv = {"Xvfb", "-displayfd", fd,    "-screen", "0",
                                   screen, "-nolisten",  "tcp", "-noreset"};
  if (!display.empty()) argv.insert(argv.begin() + 1, display);
  pid_ = fork();
  if (pid_ == 0) {
    // A group of its own: when the test's group is orphaned (started in the background), each
    // exit in it sends the group SIGHUP and SIGCONT, which would reset and wake a frozen server.
    // Ends with the test, however the test ends.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    fcntl(ready[1], F_SETFD, 0);  // the server must inherit the write end
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(ready[1]);
  if (pid_ < 0) {
    close(ready[0]);
    error_ = "fork failed";
    return;
  }
  std::string number;
  pollfd wait{ready[0], POLLIN, 0};
  while (poll(&wait, 1, 10000) > 0) {
    char c;
    if (read(ready[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(ready[0]);
  if (number.empty()) {
    error_ = "Xvfb did not start (is the xvfb package installed?)";
    return;
  }
  display_ = ":" + number;
}

Xvfb::~Xvfb() { stop(); }

void Xvfb::freeze() const {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void Xvfb::thaw() const {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

void Xvfb::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  kill(pid_, SIGCONT);  // a frozen server must wake to end
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}
