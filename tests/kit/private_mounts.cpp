/*
 * Forks a holder process that becomes a shell in a new mount namespace, with two pipes to it: one
 * whose closing ends the holder, one that carries its output until it reports ready. The
 * constructor blocks until the ready line or the end of that output; the destructor closes the
 * input and waits. inside() and seen() reach the namespace through the holder's pid, so they are
 * of use only while ready() is true.
 */
#include "tests/kit/private_mounts.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "tests/kit/run_program.h"

namespace {

const std::string kReady = "private mounts ready\n";

}  // namespace

PrivateMounts::PrivateMounts(const std::string& setup, const std::string& cleanup,
                             const std::map<std::string, std::string>& env) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  // The holder waits on its input; the test's end, however it comes, closes it. What is half
  // made when the set-up fails is taken down as well.
  std::string quiet_cleanup = "{ " + cleanup + "\n} >/dev/null 2>&1";
  std::string script = "{ " + setup + "\n} 2>&1 || { " + quiet_cleanup +
                       "; exit 77; }\nprintf '%s' '" + kReady + "'\ncat >/dev/null\n" +
                       quiet_cleanup + "\n";
  ProgramOptions options;
  for (const auto& [name, value] : env) options.env[name] = value;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    exec_child({"unshare", "--mount", "--propagation", "private", "sh", "-c", script}, options);
  }
  close(in[0]);
  // If the parent kept this write end open, the read below would not see end of file when the
  // set-up fails.
  close(out[1]);
  input_ = in[1];
  std::string said;
  char buffer[4096];
  // The text is gathered and searched as a whole, since the ready line may arrive split over two
  // reads.
  for (ssize_t got;
       said.find(kReady) == std::string::npos &&
       ((got = read(out[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR));)
    if (got > 0) said.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  ready_ = pid_ > 0 && said.find(kReady) != std::string::npos;
  if (!ready_) refusal_ = said.empty() ? "the mount namespace could not be made" : said;
}

PrivateMounts::~PrivateMounts() {
  // Closing first lets the holder's cat end; the wait then lasts until the cleanup has run.
  if (input_ >= 0) close(input_);
  if (pid_ > 0)
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

std::vector<std::string> PrivateMounts::inside(const std::vector<std::string>& argv) const {
  std::vector<std::string> all = {"nsenter", "--target", std::to_string(pid_), "--mount", "--"};
  all.insert(all.end(), argv.begin(), argv.end());
  return all;
}

std::string PrivateMounts::seen(const std::string& path) const {
  return "/proc/" + std::to_string(pid_) + "/root" + path;
}
