// The outcome of one engine run, console or GUI.
#pragma once

#include <string>
#include <vector>

struct Result {
  std::string text;                 // report or answer, for standard output or the text view
  std::vector<std::string> errors;  // error and diagnostics lines, without trailing newline
  int rc = 0;                       // 0 success, 1 aborted deletion or failed self-test, 2 usage
};

// The error line of a report that standard output did not take.
std::string report_not_written(const std::string& reason);

// Writes the text to standard output (write_stream), then every error line to standard error.
// When standard output did not take the text, the report_not_written line follows the error lines
// and the answer is false.
bool print_result(const Result& result);
