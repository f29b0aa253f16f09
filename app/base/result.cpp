#include "app/base/result.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool write_report(std::string_view text, std::string& reason) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
  reason = std::strerror(errno != 0 ? errno : EIO);
  // What the buffer still holds is dropped, so no part of the report follows later.
  __fpurge(stdout);
  return false;
}

std::string report_not_written(const std::string& reason) { return "twinsift: cannot write the report: " + reason; }

bool print_result(const Result& result) {
  std::string reason;
  const bool written = write_report(result.text, reason);
  for (const std::string& line : result.errors) std::fprintf(stderr, "%s\n", line.c_str());
  if (!written) std::fprintf(stderr, "%s\n", report_not_written(reason).c_str());
  std::fflush(stderr);
  return written;
}
