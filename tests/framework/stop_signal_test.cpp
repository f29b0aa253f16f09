#include "framework/stop_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

class StopSignal : public ::testing::Test {
 protected:
  void TearDown() override {
    if (g_ov_wait.read_end >= 0) close(g_ov_wait.read_end);
    if (g_ov_wait.write_end >= 0) close(g_ov_wait.write_end);
    g_ov_wait = {};
    g_ov_stop.store(0);
  }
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
  struct sigaction saved[3];
  const int signals[3] = {SIGTERM, SIGINT, SIGHUP};
  for (int i = 0; i < 3; ++i) sigaction(signals[i], nullptr, &saved[i]);
  ov_install_stop_handlers();
  for (int i = 0; i < 3; ++i) {
    struct sigaction now {};
    sigaction(signals[i], nullptr, &now);
    EXPECT_EQ(now.sa_handler, ov_stop_handler) << signals[i];
    EXPECT_TRUE(now.sa_flags & SA_RESTART) << signals[i];
  }
  raise(SIGHUP);  // handled, not fatal
  EXPECT_EQ(g_ov_stop.load(), 1);
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &saved[i], nullptr);
}

}  // namespace
