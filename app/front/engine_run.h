// The steps of one engine run, shared by the console's logic_run and the window's runs, so that
// both give the same results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/base/result.h"
#include "app/engine/file_table.h"
#include "app/engine/plan.h"
#include "app/front/logic.h"

struct RunSettings {
  std::string dir = ".";
  int64_t min_size = 1;
  std::string keep = "newest";
  bool plan = false;
  bool remove = false;  // --delete
  bool yes = false;
  bool json = false;
  bool selftest = false;
  DigestCaching caching = DigestCaching::as_environment_says;
};

// What `args` ask for before a scan: true when the run ends there with `result` (an answer of
// the pre-check, an unknown option, the self-test); otherwise false with `settings` for the scan.
bool answer_before_scan(const std::vector<std::string>& args, RunSettings& settings,
                        Result& result);

// Scans settings.dir into `table` and plans its groups; the scan's error lines go to `result`.
// The plan points into `table`. After a stop request (run_stop.h) the plan is empty.
Plan scan_and_plan(const RunSettings& settings, FileTable& table, Result& result);

// Writes the report of `plan` into `result` and, with settings.remove, removes the copies (after
// the one prompt unless settings.yes); a stop request ends the removals between two copies, and
// the report there. With `shown`, the same text again in the window's form,
// with every name as visible_text shows it (JSON strings with the characters that draw nothing
// escaped); the error lines are the console's alone.
void report_and_act(const RunSettings& settings, const Plan& plan, LiveOutput live, Result& result,
                    std::string* shown);
