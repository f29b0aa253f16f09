/*
 * Prepares what the archive tests work on and looks at what they leave behind. Directory trees,
 * scripts and container byte strings are made here, and a finished tree is read back into a map
 * that two runs can be compared by. with_zolvo and signal_when_name_appears hand the program the
 * same archiver path through ZOLVO_BIN, the latter in a child it forks and polls itself. The raw_
 * functions return separate pieces, which a test joins in the order file header, entries, end
 * header.
 */
#include "tests/kit/archive_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>

#include "tests/kit/temp_dir.h"

std::string zolvo_bin() { return ZOLVO_TEST_BIN; }

ProgramOptions with_zolvo(const std::string& cwd) {
  ProgramOptions o;
  o.env["ZOLVO_BIN"] = zolvo_bin();
  o.cwd = cwd;
  return o;
}

std::map<std::string, std::string> tree_of(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string rel = fs::relative(it->path(), root).string();
    // Tested before is_directory, which follows links: a link to a directory would otherwise be
    // recorded as "d" and lose its target.
    if (it->is_symlink())
      tree[rel] = "l:" + fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      tree[rel] = "d";
    else
      tree[rel] = "f:" + read_file(it->path().string());
  }
  return tree;
}

std::set<std::string> names_with_prefix(const std::string& dir, const std::string& prefix) {
  std::set<std::string> names;
  // A directory that cannot be opened gives an empty set, the same answer as one without a match.
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (std::string(e->d_name).rfind(prefix, 0) == 0) names.insert(e->d_name);
    }
    closedir(d);
  }
  return names;
}

std::set<std::string> convert_temp_dirs() { return names_with_prefix("/tmp", "zolvo-convert-"); }

int signal_when_name_appears(const std::vector<std::string>& argv, const std::string& cwd,
                             const std::string& prefix, int signal) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("ZOLVO_BIN", zolvo_bin().c_str(), 1);
    unsetenv("DISPLAY");
    int null = open("/dev/null", O_RDWR);
    // Standard error stays the caller's, so messages of the program still show. 126 marks a failed
    // preparation, 127 a failed execv.
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  bool seen = false;
  // 3000 rounds of 10 ms make the 30 s limit.
  for (int i = 0; i < 3000 && !seen; ++i) {
    seen = !names_with_prefix(cwd, prefix).empty();
    if (!seen) usleep(10000);
  }
  // Without the name the child is killed outright, since the waitpid below has no time limit of
  // its own.
  kill(pid, seen ? signal : SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!seen) return -1;
  // A child ended by SIGTERM (15) gives 143, as a shell reports it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool make_deep_tree(const std::string& top, int levels, const std::string& name,
                    const std::string& leaf) {
  if (mkdir(top.c_str(), 0755) != 0) return false;
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < levels && fd >= 0; ++i) {
    // Each step names one component relative to the parent's descriptor, so path length does not
    // grow with depth. The parent is closed right after, and a failure leaves -1, which ends the
    // loop.
    int next = mkdirat(fd, name.c_str(), 0755) == 0
                   ? openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                   : -1;
    close(fd);
    fd = next;
  }
  if (fd < 0) return false;
  int file = openat(fd, "leaf", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  bool written = file >= 0 && write(file, leaf.data(), leaf.size()) == ssize_t(leaf.size());
  if (file >= 0) close(file);
  close(fd);
  return written;
}

void write_script(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  chmod(path.c_str(), 0755);
}

namespace {

void put(std::string& out, uint64_t v, int bytes) {
  // Lowest byte first: 0x0102 in 2 bytes becomes 02 01. Higher bytes that do not fit are dropped.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

std::string raw_file_header(uint8_t version) {
  std::string h = "ZOLV";
  h.push_back(static_cast<char>(version));
  // 4 + 1 + 11 makes a header of 16 bytes.
  h.append(11, '\0');
  return h;
}

std::string raw_entry(const RawEntry& e) {
  std::string h;
  put(h, e.path.size(), 2);
  h.push_back(static_cast<char>(e.level));
  h.push_back('\0');
  h.push_back(static_cast<char>(e.flags));
  h.push_back('\0');
  put(h, e.original, 8);
  put(h, e.stored, 8);
  put(h, e.blob, 8);
  // The fields above take 6 + 24 = 30 bytes, so 50 zeros fill the header to 80.
  h.append(50, '\0');
  return h + e.path + e.data;
}

std::string raw_end_header() { return std::string(80, '\0'); }
