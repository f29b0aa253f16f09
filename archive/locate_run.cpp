#include "archive/locate_run.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/stop_signals.h"

extern char** environ;

namespace zolvowrap {

namespace {

const char kTempPrefix[] = "/tmp/zolvo-convert-";

// A directory passes an execute-access check too, so the file type is checked first.
bool is_executable_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A program in the working directory runs with our rights, so only we or root may own it (and a
// symbolic link to it), and nobody else may write to it; otherwise one line says why it is passed.
bool is_trusted_local(const char* path) {
  struct stat link, target;
  if (lstat(path, &link) != 0 || stat(path, &target) != 0) return false;
  auto trusted = [](uid_t owner) { return owner == geteuid() || owner == 0; };
  const char* why = nullptr;
  if (!trusted(link.st_uid) || !trusted(target.st_uid)) why = "owned by another user";
  else if (target.st_mode & (S_IWGRP | S_IWOTH)) why = "writable by group or others";
  if (why) std::fprintf(stderr, "zolvo-wrap: skipping %s: %s\n", path, why);
  return why == nullptr;
}

int spawn_and_wait(const char* cwd, const std::vector<std::string>& argv) {
  if (argv.empty()) return 2;
  if (int signal = stop_signal()) return 128 + signal;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (cwd) posix_spawn_file_actions_addchdir_np(&actions, cwd);
  // Our own buffered lines must reach the terminal before the child's.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid;
  int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    errno = err;
    std::perror("fork");
    return 2;
  }
  watch_child(pid);
  int status = 0;
  int rc = 0;
  while ((rc = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  watch_child(0);
  if (rc < 0) return 2;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (!WIFSIGNALED(status)) return 2;
  // A crashing tool says nothing itself; a stop signal we passed on needs no word.
  int signal = WTERMSIG(status);
  if (signal != stop_signal()) {
    std::fprintf(stderr, "zolvo-wrap: %s was killed by signal %d (%s)\n", argv[0].c_str(),
                 signal, strsignal(signal));
  }
  return 128 + signal;
}

// The stand-in archiver installed with twinsift: a fixed path relative to the directory of the
// running executable, so an unpacked package root finds it as well as an installed one.
std::string installed_zolvo() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
  if (n <= 0 || n == static_cast<ssize_t>(sizeof exe)) return "";
  std::string candidate(exe, static_cast<size_t>(n));
  candidate.erase(candidate.rfind('/') + 1);
  candidate += TWINSIFT_ZOLVO_FROM_BINDIR;
  return is_executable_file(candidate) ? candidate : "";
}

}  // namespace

std::string find_zolvo() {
  const char* env = std::getenv("ZOLVO_BIN");
  if (env && *env && is_executable_file(env)) return env;
  for (const char* local : {"./zolvo-bin", "./zolvo"}) {
    if (is_executable_file(local) && is_trusted_local(local)) return local;
  }
  const char* path = std::getenv("PATH");
  if (!path) return installed_zolvo();
  std::string entries = path;
  size_t start = 0;
  while (start <= entries.size()) {
    size_t colon = entries.find(':', start);
    if (colon == std::string::npos) colon = entries.size();
    std::string entry = entries.substr(start, colon - start);
    if (!entry.empty()) {
      std::string candidate = entry + "/zolvo";
      if (is_executable_file(candidate)) return candidate;
    }
    start = colon + 1;
  }
  return installed_zolvo();
}

int need_zolvo(std::string& out) {
  out = find_zolvo();
  // A bare name (ZOLVO_BIN=zolvo) was found in the working directory; spawning it bare would
  // search PATH and could start some other program.
  if (!out.empty() && out.find('/') == std::string::npos) out = "./" + out;
  if (!out.empty()) return 0;
  std::fputs(
      "zolvo-wrap: no zolvo binary found (set ZOLVO_BIN, put zolvo-bin\n"
      "  beside the app, or install zolvo on PATH).\n"
      "  Source: tools/zolvo/ in the twinsift source tree (the stand-in archiver)\n"
      "  Release: built with twinsift; see README.md, \"The stand-in archiver zolvo\"\n"
      "  Runtime needs liblz.so.1 (Debian/Ubuntu: liblz1 package).\n",
      stderr);
  return 2;
}

int run_argv(const std::vector<std::string>& argv) { return spawn_and_wait(nullptr, argv); }

int run_argv_in(const std::string& cwd, const std::vector<std::string>& argv) {
  return spawn_and_wait(cwd.c_str(), argv);
}

void rm_rf(const std::string& path) {
  const size_t prefix = sizeof kTempPrefix - 1;
  if (path.compare(0, prefix, kTempPrefix) != 0) return;
  // The wrapper's directories sit right in /tmp; "/tmp/zolvo-convert-x/../.." is not one of them.
  if (path.find('/', prefix) != std::string::npos) return;
  // rm cannot empty a directory we may not read or enter, such as one of mode 0 from an archive.
  run_argv({"chmod", "-R", "u+rwx", "--", path});
  run_argv({"rm", "-rf", "--", path});
}

std::string as_operand(const std::string& path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

std::string base_name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ends_with(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return n <= s.size() && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace zolvowrap
