// Fuzzes the wrapper's own container reader: any bytes must end in a result, never a hang.
#include "archive/commands.h"
#include "tests/archive/fuzz/memfd_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silence_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zolvowrap::cmd_ratio(memfd_path(data, size));
  return 0;
}
