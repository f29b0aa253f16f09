/*
 * Prints a run's outcome and words the error for an unwritten report. The returned bool tells only
 * whether standard output took the text; result.rc plays no part.
 */
#include "app/base/result.h"

#include <cstdio>

#include "app/base/stream_write.h"

std::string report_not_written(const std::string& reason) {
  return "twinsift: cannot write the report: " + reason;
}

bool print_result(const Result& result) {
  std::string reason;
  const bool written = write_stream(stdout, result.text, reason);
  for (const std::string& line : result.errors) std::fprintf(stderr, "%s\n", line.c_str());
  if (!written) std::fprintf(stderr, "%s\n", report_not_written(reason).c_str());
  std::fflush(stderr);
  return written;
}
