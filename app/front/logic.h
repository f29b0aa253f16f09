// The console front end: one engine run from the application's own arguments.
#pragma once

#include <string>
#include <vector>

#include "app/base/result.h"

// With `console`, a deletion writes each removal out as it happens (and what the run has before
// it), so that a run stopped part-way has said what it removed; the console prints the Result's
// rest at the end, and what it prints in all is the same. The window shows the whole Result.
enum class LiveOutput { off, console };

// Whether a scan uses the digest cache the environment names (TWINSIFT_CACHE). The example runs
// on files made for the moment, which would only crowd it.
enum class DigestCaching { as_environment_says, off };

// Runs what `args` (without the program path) ask for: an answer of the pre-check, the
// self-test, or a scan with its report and, with --delete, the deletion. Prints nothing but the
// deletion prompt and, with LiveOutput::console, the removals as they happen. rc: 0 success, 1
// aborted deletion or failed self-test, 2 usage error.
Result logic_run(const std::vector<std::string>& args, LiveOutput live = LiveOutput::off,
                 DigestCaching caching = DigestCaching::as_environment_says);
