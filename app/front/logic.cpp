#include "app/front/logic.h"

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "app/base/fmt.h"
#include "app/base/out_of_memory.h"
#include "app/base/run_stop.h"
#include "app/base/stream_write.h"
#include "app/base/visible_text.h"
#include "app/cache/cache_settings.h"
#include "app/engine/deletion.h"
#include "app/engine/file_table.h"
#include "app/engine/groups.h"
#include "app/engine/json_string.h"
#include "app/engine/plan.h"
#include "app/engine/report.h"
#include "app/engine/scan.h"
#include "app/front/console_precheck.h"
#include "app/front/engine_run.h"
#include "app/front/progress_line.h"
#include "app/front/selftest.h"

namespace {

// False when an unknown option ends the run; its error line and rc 2 are then in `result`.
bool parse_settings(const std::vector<std::string>& args, RunSettings& settings, Result& result) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool has_value = i + 1 < args.size();
    if (arg == "--selftest") {
      settings.selftest = true;
      return true;
    }
    if (arg == "--keep" && has_value)
      settings.keep = args[++i];
    else if (arg == "--min-size" && has_value)
      settings.min_size = std::strtol(args[++i].c_str(), nullptr, 10);
    else if (arg == "--plan")
      settings.plan = true;
    else if (arg == "--delete")
      settings.remove = true;
    else if (arg == "--yes")
      settings.yes = true;
    else if (arg == "--json")
      settings.json = true;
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

// The text report so far goes out before the deletion prompt, so that the one who answers sees
// what the prompt is about, and before the removals it announces; the rest follows when the
// result is printed. False with the reason when it could not be written.
bool flush_report(Result& result, std::string& reason) {
  bool written = write_stream(stdout, result.text, reason);
  result.text.clear();
  return written;
}

// Writes out what the run has so far: with a text report the report and the error lines, with
// JSON only the error lines (the document stays whole for the end). False with the reason when
// the stream that holds the "deleted" lines could not be written.
bool write_so_far(Result& result, bool json, std::string& reason) {
  bool written = json || flush_report(result, reason);
  std::string lines;
  for (const std::string& line : result.errors) lines += line + "\n";
  result.errors.clear();
  std::string errors_reason;
  if (!write_stream(stderr, lines, errors_reason) && json) {
    reason = errors_reason;
    return false;
  }
  return written;
}

// A run whose record cannot be written removes nothing more and prints nothing more of its report.
void stop_unrecorded(Result& result, const std::string& line) {
  result.text.clear();
  result.errors.push_back(line);
  result.rc = 1;
}

// Ends a run that may have removed files, keeping what it wrote and removed.
void end_out_of_memory(Result& result) {
  result.errors.push_back(kOutOfMemoryLine);
  result.rc = kOutOfMemoryStatus;
}

// Reports every group and, with --delete, removes its copies right after its lines; the one
// prompt comes after the first group and names every copy of the run. With live output each
// removal is written out as it happens, and one that cannot be written ends the deletion. Once
// memory ran short, the run stops before the next group's removals.
void report_groups(const RunSettings& settings, const Plan& plan, LiveOutput live, Result& result,
                   std::string* shown) {
  ActOutput output = settings.json ? ActOutput::side_channel : ActOutput::report;
  const bool console = live == LiveOutput::console;
  bool confirmed = settings.yes;
  std::string unwritten, reason;  // the line that could not be written, and why
  // Each piece goes into the console's text and, in the window's form, into `shown`.
  NameFormat console_names = settings.json ? append_json_string : append_name_bytes;
  NameFormat shown_names = settings.json ? append_visible_json_string : append_visible;
  auto both = [&](auto&& build) {
    build(result.text, console_names);
    if (shown) build(*shown, shown_names);
  };
  RemovalReport report = [&](bool removed, const std::string& line) {
    if (removed && output == ActOutput::report) {
      result.text += line + "\n";
      if (shown) *shown += visible_text(line) + "\n";
    } else {
      result.errors.push_back(line);
    }
    if (!console || write_so_far(result, settings.json, reason)) return true;
    unwritten = line;
    return false;
  };
  both([&](std::string& out, NameFormat names) {
    if (settings.json)
      report_json_open(out, plan, settings.dir, names);
    else
      report_text_open(out, plan, settings.keep, settings.remove);
  });
  for (size_t g = 0; g < plan.groups.size(); ++g) {
    const PlanGroup& group = plan.groups[g];
    both([&](std::string& out, NameFormat names) {
      if (settings.json)
        report_json_group(out, plan, group, g == 0, names);
      else
        report_group_text(out, plan, group, settings.keep, settings.plan || settings.remove, names);
    });
    if (!settings.remove) continue;
    if (memory_ran_short()) {
      end_out_of_memory(result);
      return;
    }
    if (output == ActOutput::report && (console || !confirmed) && !flush_report(result, reason)) {
      stop_unrecorded(result, report_not_written(reason));
      return;
    }
    if (!confirmed) {
      if (!confirm_deletion(plan.copies(), output)) {
        // A JSON reader gets no document at all rather than half of one.
        result.text = settings.json ? "" : "aborted\n";
        if (settings.json) result.errors.push_back("aborted");
        result.rc = 1;
        if (shown) *shown = result.text;
        return;
      }
      confirmed = true;
    }
    if (!remove_copies(plan, group, report)) {
      stop_unrecorded(result, fmt("twinsift: cannot write \"%s\": %s; nothing more is deleted",
                                  unwritten.c_str(), reason.c_str()));
      return;
    }
    // A deletion stopped on request ends where it stopped, without the summary of a whole run.
    if (stop_requested()) return;
  }
  both([&](std::string& out, NameFormat) {
    if (settings.json)
      report_json_close(out, plan);
    else
      report_summary_text(out, plan);
  });
}

}  // namespace

bool answer_before_scan(const std::vector<std::string>& args, RunSettings& settings,
                        Result& result) {
  std::vector<std::string> working = args;
  if (console_precheck_logic(working, result)) return true;
  if (!parse_settings(working, settings, result)) return true;
  if (!settings.selftest) return false;
  result = run_selftest();
  return true;
}

Plan scan_and_plan(const RunSettings& settings, FileTable& table, Result& result) {
  std::unique_ptr<DigestCache> cache;
  if (settings.caching == DigestCaching::as_environment_says)
    cache = digest_cache_from_environment(result.errors);
  {
    ProgressLine progress;
    scan(table, settings.dir, settings.min_size, result.errors, cache.get());
  }
  if (cache) cache->save(result.errors);
  cache.reset();
  if (stop_requested()) return Plan{};
  stop_if_memory_ran_short();
  // The walk's and the hashing's working sets are freed by now, the groups' and the plan's
  // soon: hand their pages back after each, so that the peak is the table and the report
  // rather than all stages together.
  malloc_trim(0);
  Groups groups = digest_groups(table, settings.min_size);
  Plan plan = build_plan(table, groups, parse_keep_policy(settings.keep));
  malloc_trim(0);
  stop_if_memory_ran_short();
  return plan;
}

void report_and_act(const RunSettings& settings, const Plan& plan, LiveOutput live, Result& result,
                    std::string* shown) {
  report_groups(settings, plan, live, result, shown);
  // A run that may have removed files ends with its record; any other has nothing to lose.
  if (memory_ran_short() && result.rc != kOutOfMemoryStatus) {
    if (!settings.remove) throw std::bad_alloc();
    end_out_of_memory(result);
  }
}

Result logic_run(const std::vector<std::string>& args, LiveOutput live, DigestCaching caching) {
  Result result;
  RunSettings settings;
  if (answer_before_scan(args, settings, result)) return result;
  settings.caching = caching;
  Plan plan = scan_and_plan(settings, g_files, result);
  report_and_act(settings, plan, live, result, nullptr);
  return result;
}
