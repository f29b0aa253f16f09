#include "framework/stop_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

constexpr int kStopSignals[3] = {SIGTERM, SIGINT, SIGHUP};

// Leaves the process as it found it: no pipe, no stop, the signal dispositions it had.
class StopSignal : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], nullptr, &saved_[i]);
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &saved_[i], nullptr);
    if (g_ov_wait.read_end >= 0) close(g_ov_wait.read_end);
    if (g_ov_wait.write_end >= 0) close(g_ov_wait.write_end);
    g_ov_wait = {};
    g_ov_stop.store(0);
  }

 private:
  struct sigaction saved_[3];
};

TEST_F(StopSignal, PipeIsNonBlockingAndClosedOnExec) {
  ASSERT_TRUE(ov_open_wait_pipe());
  for (int end : {g_ov_wait.read_end, g_ov_wait.write_end}) {
    ASSERT_GE(end, 0);
    EXPECT_TRUE(fcntl(end, F_GETFL) & O_NONBLOCK) << end;
    EXPECT_TRUE(fcntl(end, F_GETFD) & FD_CLOEXEC) << end;
  }
}

// Nobody reads the pipe: far more signals than it holds must neither block the handler nor
// leave the interrupted code with the handler's errno.
TEST_F(StopSignal, HandlerNeverBlocksOnAFullPipeAndKeepsErrno) {
  ASSERT_TRUE(ov_open_wait_pipe());
  for (int i = 0; i < 200000; ++i) {
    errno = EDOM;
    ov_stop_handler(SIGTERM);
    ASSERT_EQ(errno, EDOM) << "after signal " << i;
  }
  EXPECT_EQ(g_ov_stop.load(), 1);
  char byte = 0;
  ASSERT_EQ(read(g_ov_wait.read_end, &byte, 1), 1);
  EXPECT_EQ(byte, 1);
}

TEST_F(StopSignal, HandlerWithoutPipeOnlySetsTheFlag) {
  errno = ERANGE;
  ov_stop_handler(SIGINT);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(g_ov_stop.load(), 1);
}

TEST_F(StopSignal, HandlersForTermIntAndHupRestartCalls) {
  ov_install_stop_handlers();
  for (int signal_number : kStopSignals) {
    struct sigaction now {};
    sigaction(signal_number, nullptr, &now);
    EXPECT_EQ(now.sa_handler, ov_stop_handler) << signal_number;
    EXPECT_TRUE(now.sa_flags & SA_RESTART) << signal_number;
  }
  raise(SIGHUP);  // handled, not fatal
  EXPECT_EQ(g_ov_stop.load(), 1);
}

TEST_F(StopSignal, HangUpIgnoredAtStartStaysIgnored) {
  signal(SIGHUP, SIG_IGN);  // as nohup starts a program
  ov_install_stop_handlers();
  struct sigaction hangup {};
  sigaction(SIGHUP, nullptr, &hangup);
  EXPECT_EQ(hangup.sa_handler, SIG_IGN);
  raise(SIGHUP);
  EXPECT_EQ(g_ov_stop.load(), 0);
}

}  // namespace
