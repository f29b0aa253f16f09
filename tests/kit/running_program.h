// A program left running while the test drives it (a window, a sampling thread): started in the
// background with its output going to files, signalled, waited for, killed at the end.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

class RunningProgram {
 public:
  // Starts argv with standard input from /dev/null. `input` and `wait_for` of the options are
  // not used here. started() tells whether the fork worked.
  RunningProgram(const std::vector<std::string>& argv, const ProgramOptions& options = {});
  ~RunningProgram();  // kills the program if it still runs
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void signal(int number) const;

  // What the program has written so far.
  std::string out() const;
  std::string err() const;

  // Waits until standard output or error contains text; false after timeout_ms.
  bool wait_for_output(const std::string& text, int timeout_ms) const;

  // Waits for the end; after timeout_ms the program is killed (status 128 + 9).
  ProgramRun finish(int timeout_ms);

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int status_ = -1;
};
