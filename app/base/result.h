// The outcome of one engine run, console or GUI.
#pragma once

#include <string>
#include <vector>

struct Result {
  std::string text;                 // report or answer, for standard output or the text view
  std::vector<std::string> errors;  // error and diagnostics lines, without trailing newline
  int rc = 0;                       // 0 success, 1 aborted deletion or failed self-test, 2 usage
};

// Writes the text to standard output and flushes it, then every error line to standard error.
void print_result(const Result& result);
