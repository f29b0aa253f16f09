#include "app/base/result.h"

#include <cstdio>

void print_result(const Result& result) {
  std::fwrite(result.text.data(), 1, result.text.size(), stdout);
  std::fflush(stdout);
  for (const std::string& line : result.errors) std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}
