/*
 * Starts a program with posix_spawn, its output readable through a pipe, and later kills and reaps
 * it. Argument and environment strings are built first, then arrays of pointers into them, so the
 * strings have to live until the spawn call returns. The caller keeps the read end and the process
 * id.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

extern char** environ;

namespace {

std::vector<std::string> child_environment(const std::string& display) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view text(*entry);
    // The equals sign is part of each prefix, so DISPLAY=:0 is dropped while DISPLAY_X=1 would
    // stay.
    if (text.rfind("DISPLAY=", 0) == 0 || text.rfind("ORVANE_WINDOW_SYSTEM=", 0) == 0 ||
        text.rfind("ORVANE_THEME=", 0) == 0 || text.rfind("ORVANE_RENDER_MODE=", 0) == 0)
      continue;
    env.emplace_back(text);
  }
  env.push_back("DISPLAY=" + display);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

pid_t spawn_child(const std::string& program, const std::vector<std::string>& args,
                  const std::string& display, int& out_fd, const std::string& dir) {
  int out[2];
  // Close-on-exec keeps both pipe ends out of the program; the copy made on descriptor 1 does not
  // carry the flag.
  if (pipe2(out, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = child_environment(display);
  std::vector<char*> argp = pointers(argv), envp = pointers(env);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argp.data(), envp.data()) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this write end, its reads would never reach end of file.
  close(out[1]);
  out_fd = out[0];
  fcntl(out_fd, F_SETFL, O_NONBLOCK);
  return pid;
}

void end_child(pid_t pid) {
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}
