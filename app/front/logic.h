// The console front end: one engine run from the application's own arguments.
#pragma once

#include <string>
#include <vector>

#include "app/base/result.h"

// Runs what `args` (without the program path) ask for: an answer of the pre-check, the
// self-test, or a scan with its report and, with --delete, the deletion. Prints nothing but the
// deletion prompt. rc: 0 success, 1 aborted deletion or failed self-test, 2 usage error.
Result logic_run(const std::vector<std::string>& args);
