// Fuzzes the stand-in's reader through listing and verifying: headers, parity repair and inflate.
#include "tests/archive/fuzz/memfd_input.h"
#include "tools/zolvo/operations.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silence_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = memfd_path(data, size);
  zolvo::list_archive(path);
  zolvo::test_archive(path);
  return 0;
}
