#include "app/front/logic.h"

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/base/fmt.h"
#include "app/base/out_of_memory.h"
#include "app/engine/deletion.h"
#include "app/engine/file_table.h"
#include "app/engine/groups.h"
#include "app/engine/plan.h"
#include "app/engine/report.h"
#include "app/engine/scan.h"
#include "app/front/console_precheck.h"
#include "app/front/progress_line.h"
#include "app/front/selftest.h"

namespace {

struct RunSettings {
  std::string dir = ".";
  int64_t min_size = 1;
  std::string keep = "newest";
  bool plan = false;
  bool remove = false;  // --delete
  bool yes = false;
  bool json = false;
  bool selftest = false;
};

// False when an unknown option ends the run; its error line and rc 2 are then in `result`.
bool parse_settings(const std::vector<std::string>& args, RunSettings& settings, Result& result) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool has_value = i + 1 < args.size();
    if (arg == "--selftest") {
      settings.selftest = true;
      return true;
    }
    if (arg == "--keep" && has_value) settings.keep = args[++i];
    else if (arg == "--min-size" && has_value) settings.min_size = std::strtol(args[++i].c_str(), nullptr, 10);
    else if (arg == "--plan") settings.plan = true;
    else if (arg == "--delete") settings.remove = true;
    else if (arg == "--yes") settings.yes = true;
    else if (arg == "--json") settings.json = true;
    else if (!arg.empty() && arg[0] == '-') {
      result.errors.push_back(fmt("twinsift: unknown option %s", arg.c_str()));
      result.rc = 2;
      return false;
    } else {
      settings.dir = arg;
    }
  }
  return true;
}

// The text report so far goes out before the first removal, so that the one who answers the
// prompt sees what it is about, and so that a report standard output does not take stops the run
// before anything is deleted. False then, with the error line and rc 1 in `result`.
bool flush_report(Result& result) {
  std::string reason;
  const bool written = write_report(result.text, reason);
  result.text.clear();
  if (written) return true;
  result.errors.push_back(report_not_written(reason));
  result.rc = 1;
  return false;
}

// Writes out what the run has so far: with a text report the report and the error lines, with
// JSON only the error lines (the document stays whole for the end). The Result keeps the rest.
// False as flush_report.
bool write_so_far(Result& result, bool json) {
  const bool written = json || flush_report(result);
  for (const std::string& line : result.errors) std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  result.errors.clear();
  return written;
}

// Ends a run that may have removed files, keeping what it wrote and removed.
void end_out_of_memory(Result& result) {
  result.errors.push_back(kOutOfMemoryLine);
  result.rc = kOutOfMemoryStatus;
}

// Reports every group and, with --delete, removes its copies right after its lines; the one
// prompt comes after the first group and names every copy of the run. With live output each
// removal is written out as it happens. The run stops before the next group's removals once a
// write has failed or memory ran short, with what it wrote and removed until then.
void report_and_act(const RunSettings& settings, const Plan& plan, LiveOutput live, Result& result) {
  ActOutput output = settings.json ? ActOutput::side_channel : ActOutput::report;
  bool confirmed = settings.yes;
  bool write_failed = false;
  RemovalReport report = [&](bool removed, const std::string& line) {
    if (removed && output == ActOutput::report) result.text += line + "\n";
    else result.errors.push_back(line);
    if (live == LiveOutput::console && !write_so_far(result, settings.json)) write_failed = true;
  };
  result.text.reserve(result.text.size() + report_size_hint(plan, settings.keep, settings.remove));
  if (settings.json) report_json_open(result.text, settings.dir);
  for (size_t g = 0; g < plan.groups.size(); ++g) {
    const PlanGroup& group = plan.groups[g];
    if (settings.json) report_json_group(result.text, plan, group, g == 0);
    else report_group_text(result.text, plan, group, settings.keep, settings.plan || settings.remove);
    if (!settings.remove) continue;
    if (memory_ran_short()) {
      end_out_of_memory(result);
      return;
    }
    if (!confirmed) {
      if (output == ActOutput::report && !flush_report(result)) return;
      if (!confirm_deletion(plan.copies(), output)) {
        // A JSON reader gets no document at all rather than half of one.
        result.text = settings.json ? "" : "aborted\n";
        if (settings.json) result.errors.push_back("aborted");
        result.rc = 1;
        return;
      }
      confirmed = true;
    } else if (g == 0 && output == ActOutput::report && live == LiveOutput::console && !flush_report(result)) {
      return;
    }
    remove_copies(plan, group, report);
    if (write_failed) return;
  }
  if (settings.json) report_json_close(result.text, plan);
  else report_summary_text(result.text, plan);
}

}  // namespace

Result logic_run(const std::vector<std::string>& args, LiveOutput live) {
  Result result;
  std::vector<std::string> working = args;
  if (console_precheck_logic(working, result)) return result;
  RunSettings settings;
  if (!parse_settings(working, settings, result)) return result;
  if (settings.selftest) return run_selftest();

  {
    ProgressLine progress;
    scan(g_files, settings.dir, settings.min_size, result.errors);
  }
  stop_if_memory_ran_short();
  // The walk's and the hashing's working sets are freed by now, the groups' and the plan's
  // soon: hand their pages back after each, so that the peak is the table and the report
  // rather than all stages together.
  malloc_trim(0);
  Groups groups = digest_groups(g_files, settings.min_size);
  Plan plan = build_plan(g_files, groups, parse_keep_policy(settings.keep));
  malloc_trim(0);
  stop_if_memory_ran_short();
  report_and_act(settings, plan, live, result);
  // A run that may have removed files ends with its record; any other has nothing to lose.
  if (memory_ran_short() && result.rc != kOutOfMemoryStatus) {
    if (!settings.remove) throw std::bad_alloc();
    end_out_of_memory(result);
  }
  return result;
}
