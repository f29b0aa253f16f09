// Child processes tracked by process id. On POSIX the "handle" is the process id itself: a
// child is polled with waitpid and terminated with SIGKILL.
#include <signal.h>
#include <sys/wait.h>

#include <map>
#include <mutex>

#include "winx11/x11_internal.h"

using winx11::g_mu;

namespace {

std::map<int, OvProcessHandle> g_children;

}  // namespace

void ov_win32_register_child(int pid, OvProcessHandle handle) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  g_children[pid] = handle;
}

int ov_win32_child_exited(int pid, int* status) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  auto it = g_children.find(pid);
  if (it == g_children.end()) return -1;
  int how = 0;
  pid_t ended = waitpid(it->second, &how, WNOHANG);
  if (ended < 0) return -1;
  if (ended == 0) return 0;
  // A child ended by a signal was terminated, which reports exit code 1.
  int code = WIFEXITED(how) ? WEXITSTATUS(how) : 1;
  if (status) *status = code & 0xFF;
  g_children.erase(it);
  return pid;
}

int ov_win32_kill_child(int pid) {
  std::lock_guard<std::recursive_mutex> hold(g_mu);
  auto it = g_children.find(pid);
  OvProcessHandle target = it != g_children.end() ? it->second : pid;
  // 0 and negative ids name process groups (-1: every process we may signal), never one child.
  if (target <= 0) return -1;
  return kill(target, SIGKILL) == 0 ? 0 : -1;
}
