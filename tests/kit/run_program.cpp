/*
 * Starts a child with pipes on its standard streams, exchanges data with it until its outputs
 * close, and returns the captured text and exit status. run_program() makes the pipes and forks;
 * the child goes to exec_child(), which applies the options and replaces itself with the program,
 * while the parent runs pump() and then reaps the child. PrivateMounts and RunningProgram also
 * call exec_child() after their own forks, so its steps must not depend on these pipes.
 */
#include "tests/kit/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Feeds the child's standard input and drains both of its output pipes without deadlocking.
void pump(int in_fd, const ProgramOptions& options, int out_fd, int err_fd, ProgramRun& run) {
  const std::string& input = options.input;
  size_t written = 0;
  bool held = !options.wait_for.empty();
  if (input.empty() && !held) {
    close(in_fd);
    in_fd = -1;
  }
  while (out_fd >= 0 || err_fd >= 0) {
    if (held && (run.out.find(options.wait_for) != std::string::npos ||
                 run.err.find(options.wait_for) != std::string::npos)) {
      held = false;
      if (options.before_input) options.before_input();
      if (input.empty()) {
        close(in_fd);
        in_fd = -1;
      }
    }
    pollfd fds[3];
    int n = 0;
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    // While held, the input end stays out of the poll set: the empty pipe is writable, so poll
    // would return at once and the loop would spin.
    if (in_fd >= 0 && !held) fds[n++] = {in_fd, POLLOUT, 0};
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      int fd = fds[i].fd;
      if (fd == in_fd) {
        ssize_t w = write(in_fd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // Either all is written or the write failed; closing gives the program its end of input.
        if (w < 0 || written == input.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buffer[65536];
      ssize_t r = read(fd, buffer, sizeof buffer);
      if (r > 0) {
        (fd == out_fd ? run.out : run.err).append(buffer, static_cast<size_t>(r));
      } else {
        close(fd);
        (fd == out_fd ? out_fd : err_fd) = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
}

}  // namespace

[[noreturn]] void exec_child(const std::vector<std::string>& argv, const ProgramOptions& options) {
  for (const auto& [name, value] : options.env) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
  if (options.file_size_limit >= 0) {
    // An ignored signal stays ignored across exec, so a write past the limit fails with EFBIG
    // instead of killing the program.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                 static_cast<rlim_t>(options.file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  // Under a limit only the standard descriptors count: none of the test's may be inherited.
  if (!options.limits.empty()) close_range(3, ~0U, 0);
  for (const auto& [resource, value] : options.limits) {
    rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    if (setrlimit(resource, &limit) != 0) _exit(126);
  }
  if (options.stdout_closed) {
    close(STDOUT_FILENO);
  } else if (!options.stdout_file.empty()) {
    // Opened after chdir, so a relative name is taken from options.cwd.
    int fd = open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
  }
  // Groups go before the user, since after setuid the process no longer has the right to change
  // them. The switch comes last so that the limits and the output file are still handled with the
  // caller's rights.
  if (options.as_nobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
    _exit(126);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // _exit skips the exit handlers and the stdio buffers that the fork copied from the test.
  _exit(127);
}

std::vector<std::string> twinsift_argv(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {TWINSIFT_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

ProgramRun run_program(const std::vector<std::string>& argv, const ProgramOptions& options) {
  ProgramRun run;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return run;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    exec_child(argv, options);
  }
  // The parent drops the child's ends, or it would not see end of file on the outputs.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Writing to a program that has stopped reading would otherwise kill the test through SIGPIPE;
  // now the write just fails.
  signal(SIGPIPE, SIG_IGN);
  pump(in[1], options, out[0], err[0], run);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

ProgramRun run_twinsift(const std::vector<std::string>& args, ProgramOptions options) {
  // try_emplace leaves a DISPLAY entry given by the caller alone.
  options.env.try_emplace("DISPLAY", std::nullopt);
  return run_program(twinsift_argv(args), options);
}
