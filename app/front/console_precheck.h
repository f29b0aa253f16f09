// The console pre-check: common options that reach the console front end.
#pragma once

#include <string>
#include <vector>

#include "app/base/result.h"

// Refuses the GUI-only options and CSV logging, validates --interval, takes --verbose and
// --quiet, and answers --help, -h and --version. Replaces `args` with what it leaves for the
// front end. True when the run ends here with `result` (an answer, or an error with rc 2).
bool console_precheck_logic(std::vector<std::string>& args, Result& result);

// The front end's help answer: its own options, then the common console options.
std::string console_help_text();
