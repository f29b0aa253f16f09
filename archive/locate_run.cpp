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
#include <set>
#include <utility>

#include "archive/stop_signals.h"
#include "fileio/output_target.h"

extern char** environ;

namespace zolvowrap {

namespace {

const char kTempPrefix[] = "/tmp/zolvo-convert-";

// A directory passes an execute-access check too, so the file type is checked first.
bool is_executable_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool trusted_owner(uid_t owner) { return owner == geteuid() || owner == 0; }

// A directory in which nobody but us or root can plant or swap a program.
bool is_private_directory(const std::string& dir) {
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && trusted_owner(st.st_uid) &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A program elsewhere than in a private directory runs with our rights only when we or root own
// it (and a symbolic link to it), and nobody else may write to it; otherwise one line says why it
// is passed over.
bool is_trusted_file(const std::string& path) {
  struct stat link, target;
  if (lstat(path.c_str(), &link) != 0 || stat(path.c_str(), &target) != 0) return false;
  const char* why = nullptr;
  if (!trusted_owner(link.st_uid) || !trusted_owner(target.st_uid))
    why = "owned by another user";
  else if (target.st_mode & (S_IWGRP | S_IWOTH))
    why = "writable by group or others";
  if (why) std::fprintf(stderr, "zolvo-wrap: skipping %s: %s\n", path.c_str(), why);
  return why == nullptr;
}

// The entries of a PATH value, split at every ":", empty ones included.
std::vector<std::string> path_entries(const std::string& path) {
  std::vector<std::string> entries;
  size_t start = 0;
  for (size_t colon; (colon = path.find(':', start)) != std::string::npos; start = colon + 1)
    entries.push_back(path.substr(start, colon - start));
  entries.push_back(path.substr(start));
  return entries;
}

// One search for a program. A candidate counts when it is an executable regular file and either
// an absolute path in a private directory or a file we trust (a relative name, from ZOLVO_BIN or
// a PATH entry such as ".", always needs the latter). A file passed over is named once and not
// tried again in the same search, under whichever name ("zolvo", "./zolvo") it comes up.
class Search {
 public:
  bool accepts(const std::string& candidate) {
    if (!is_executable_file(candidate)) return false;
    if (candidate[0] == '/' && is_private_directory(directory_of(candidate))) return true;
    struct stat st;
    if (lstat(candidate.c_str(), &st) != 0) return false;
    const std::pair<dev_t, ino_t> file{st.st_dev, st.st_ino};
    if (passed_over_.count(file)) return false;
    if (is_trusted_file(candidate)) return true;
    passed_over_.insert(file);
    return false;
  }

  // `name` in each non-empty entry of `path`, in order; empty when none is accepted.
  std::string along(const std::string& path, const std::string& name) {
    for (const std::string& entry : path_entries(path)) {
      if (!entry.empty() && accepts(entry + "/" + name)) return entry + "/" + name;
    }
    return "";
  }

 private:
  std::set<std::pair<dev_t, ino_t>> passed_over_;
};

// The tools' own lookups (tar starting gzip, sh running gzip) see PATH without its relative and
// empty entries, which would name programs in whatever directory the command runs in.
std::vector<std::string> child_environment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "PATH=", 5) != 0) {
      env.push_back(*entry);
      continue;
    }
    std::string kept;
    for (const std::string& dir : path_entries(*entry + 5)) {
      if (!dir.empty() && dir[0] == '/') kept += (kept.empty() ? "" : ":") + dir;
    }
    // Without any entry left, the system's default applies rather than an empty PATH (which
    // would mean the working directory again).
    if (!kept.empty()) env.push_back("PATH=" + kept);
  }
  return env;
}

// Where a bare tool name runs from: found along PATH (the system's default path when PATH is
// unset) by the same rule as the archiver. A name with a "/" is used as it is.
std::string tool_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  return Search().along(path ? path : "/bin:/usr/bin", name);
}

int spawn_and_wait(const char* cwd, const std::vector<std::string>& argv) {
  if (argv.empty()) return 2;
  if (int signal = stop_signal()) return 128 + signal;
  const std::string program = tool_path(argv[0]);
  if (program.empty()) {
    errno = ENOENT;
    std::perror("fork");
    return 2;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_text = child_environment();
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (cwd) posix_spawn_file_actions_addchdir_np(&actions, cwd);
  // Our own buffered lines must reach the terminal before the child's.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid;
  int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), env.data());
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
    std::fprintf(stderr, "zolvo-wrap: %s was killed by signal %d (%s)\n", argv[0].c_str(), signal,
                 strsignal(signal));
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
  Search search;
  const char* env = std::getenv("ZOLVO_BIN");
  if (env && *env && search.accepts(env)) return env;
  for (const char* local : {"./zolvo-bin", "./zolvo"}) {
    if (search.accepts(local)) return local;
  }
  if (const char* path = std::getenv("PATH")) {
    std::string found = search.along(path, "zolvo");
    if (!found.empty()) return found;
  }
  std::string installed = installed_zolvo();
  return !installed.empty() && search.accepts(installed) ? installed : "";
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

bool may_write_output(const std::string& path) {
  std::string why;
  if (ov_check_output_target(path, why)) return true;
  std::fprintf(stderr, "zolvo-wrap: cannot write %s: %s\n", path.c_str(), why.c_str());
  return false;
}

std::string base_name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ends_with(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  // The length test must come first: for a shorter string the unsigned subtraction would wrap and
  // compare would throw.
  return n <= s.size() && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace zolvowrap
