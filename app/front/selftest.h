// The self-test and the example data, both on fixtures the program builds itself.
#pragma once

#include "app/base/result.h"

// Scans four fixture files (three identical, one of the same size) in a private temporary
// directory and checks that exactly one group of three is found. rc 1 on failure.
Result run_selftest();

// The plan for a two-file duplicate pair, with the directory shown as "example".
Result mock_result();
