// zolvo, the project's stand-in archiver: create, list, test and extract version 5 containers.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/zolvo/operations.h"

namespace {

// Status 2 sets a wrong command line apart from the 1 that a failed operation returns.
int usage() {
  std::fputs(
      "usage: zolvo -c [-0..-9] [-e 0-7] [-y] <source> <archive.zolvo>\n"
      "       zolvo -l <archive.zolvo>\n"
      "       zolvo -t <archive.zolvo>\n"
      "       zolvo -d [-y] <archive.zolvo> <destdir>\n"
      "  -0 stores, -1..-9 deflate (default -6); -e sets the error-correction level (default 4);\n"
      "  -y overwrites existing files.\n",
      stderr);
  return 2;
}

}  // namespace

// Options and operands may come in any order; the operand count is checked once the mode is known.
// Options that the chosen mode does not use, such as a level with -l, are accepted and ignored.
int main(int argc, char** argv) {
  char mode = 0;
  zolvo::CreateOptions create;
  bool overwrite = false;
  std::vector<std::string> operands;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // A lone "-" is an operand, and after "--" so is a name that begins with a dash.
    if (options_done || a.size() < 2 || a[0] != '-') {
      operands.push_back(a);
    } else if (a == "--") {
      options_done = true;
    } else if (a == "-c" || a == "-l" || a == "-t" || a == "-d") {
      if (mode) return usage();
      mode = a[1];
    } else if (a == "-y") {
      overwrite = true;
    } else if (a.size() == 2 && a[1] >= '0' && a[1] <= '9') {
      create.level = a[1] - '0';
    } else if (a == "-e" && i + 1 < argc && std::strlen(argv[i + 1]) == 1 &&
               argv[i + 1][0] >= '0' && argv[i + 1][0] <= '7') {
      create.ecc = argv[++i][0] - '0';
    } else {
      return usage();
    }
  }
  size_t want = (mode == 'c' || mode == 'd') ? 2 : 1;
  if (!mode || operands.size() != want) return usage();
  switch (mode) {
    case 'c':
      create.source = operands[0];
      create.archive = operands[1];
      create.overwrite = overwrite;
      return zolvo::create_archive(create);
    case 'l': return zolvo::list_archive(operands[0]);
    case 't': return zolvo::test_archive(operands[0]);
    default: return zolvo::extract_archive(operands[0], operands[1], overwrite);
  }
}
