// The archiver's four operations. Each prints its own messages (prefix "zolvo: ") and returns the
// exit status: 0 success, 1 failure.
#pragma once

#include <string>

namespace zolvo {

struct CreateOptions {
  std::string source;   // a file or a directory tree
  std::string archive;  // the container to write
  int level = 6;        // 0 stores, 1-9 deflate at that level
  int ecc = 4;          // 0-7, see parity_symbols
  bool overwrite = false;
};

int create_archive(const CreateOptions& options);
int list_archive(const std::string& archive);
// Verifies and, where the parity allows, repairs every entry in memory; 0 when every entry's
// content is recovered exactly.
int test_archive(const std::string& archive);
int extract_archive(const std::string& archive, const std::string& dest, bool overwrite);

}  // namespace zolvo
