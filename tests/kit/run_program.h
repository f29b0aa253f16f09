// Runs a program from an argument vector and captures what it writes, for end-to-end tests.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status; 128 + signal number when killed by a signal
};

struct ProgramOptions {
  std::string input;                                      // written to standard input, then closed
  std::map<std::string, std::optional<std::string>> env;  // set (value) or unset (nullopt)
  std::string cwd;                                        // working directory; empty: unchanged
  // Holds `input` back until standard output or error contains `wait_for`, then runs
  // `before_input` (the moment between a prompt and its answer) and writes the input.
  std::string wait_for;
  std::function<void()> before_input;
  bool as_nobody = false;     // run with user and group 65534 instead of the caller's
  long file_size_limit = -1;  // RLIMIT_FSIZE in bytes (SIGXFSZ ignored); -1: unchanged
  // (RLIMIT_..., value): soft and hard limits of the child, which then inherits no descriptor
  // beyond the standard three.
  std::vector<std::pair<int, long>> limits;
  std::string stdout_file;     // standard output written to this file instead of captured
  bool stdout_closed = false;  // standard output closed instead of captured
};

// Runs argv[0] (searched in PATH when it has no slash) with the given arguments.
ProgramRun run_program(const std::vector<std::string>& argv, const ProgramOptions& options = {});

// In a forked child: applies the options' environment, directory and limits, then runs argv[0].
// Never returns (126 when a set-up step fails, 127 when argv[0] cannot be run).
[[noreturn]] void exec_child(const std::vector<std::string>& argv, const ProgramOptions& options);

// The twinsift binary under test followed by args.
std::vector<std::string> twinsift_argv(const std::vector<std::string>& args);

// Runs the twinsift binary under test with the given arguments (DISPLAY unset unless given).
ProgramRun run_twinsift(const std::vector<std::string>& args, ProgramOptions options = {});
