// The child registry with real child processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "winx11/x11_win32.h"

namespace {

// A child that exits with `code` after `delay_ms`, or sleeps until killed when code < 0.
pid_t start_child(int code, int delay_ms = 0) {
  pid_t pid = fork();
  if (pid == 0) {
    if (code < 0)
      for (;;) pause();
    usleep(static_cast<useconds_t>(delay_ms) * 1000);
    _exit(code);
  }
  return pid;
}

// Polls until the child is reported ended; -2 when it never is.
int poll_until_ended(int pid, int* status) {
  for (int i = 0; i < 500; ++i) {
    int got = ov_win32_child_exited(pid, status);
    if (got != 0) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -2;
}

TEST(ChildRegistry, RunningThenExitedWithLowByteOfItsCode) {
  pid_t pid = start_child(258 & 0xFF, 200);
  ASSERT_GT(pid, 0);
  ov_win32_register_child(pid, pid);
  int status = -7;
  EXPECT_EQ(ov_win32_child_exited(pid, &status), 0);
  EXPECT_EQ(status, -7);  // untouched while running
  EXPECT_EQ(poll_until_ended(pid, &status), pid);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(ov_win32_child_exited(pid, &status), -1);  // the entry is gone
}

TEST(ChildRegistry, KilledChildReportsStatusOne) {
  pid_t pid = start_child(-1);
  ASSERT_GT(pid, 0);
  ov_win32_register_child(pid, pid);
  EXPECT_EQ(ov_win32_child_exited(pid, nullptr), 0);
  EXPECT_EQ(ov_win32_kill_child(pid), 0);
  int status = -7;
  EXPECT_EQ(poll_until_ended(pid, &status), pid);
  EXPECT_EQ(status, 1);
}

TEST(ChildRegistry, UnregisteredAndInvalidIds) {
  EXPECT_EQ(ov_win32_child_exited(123456, nullptr), -1);
  pid_t gone = start_child(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  EXPECT_EQ(ov_win32_kill_child(gone), -1);  // no such process any more
  // 0 and -1 would signal whole process groups, this test run included.
  EXPECT_EQ(ov_win32_kill_child(0), -1);
  EXPECT_EQ(ov_win32_kill_child(-1), -1);
  ov_win32_register_child(-1, -1);
  EXPECT_EQ(ov_win32_kill_child(-1), -1);

  pid_t stranger = start_child(-1);  // running, but never registered
  ASSERT_GT(stranger, 0);
  EXPECT_EQ(ov_win32_kill_child(stranger), 0);
  int how = 0;
  ASSERT_EQ(waitpid(stranger, &how, 0), stranger);
  EXPECT_TRUE(WIFSIGNALED(how));
}

}  // namespace
