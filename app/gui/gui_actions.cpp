#include "app/gui/gui_actions.h"

#include <chrono>
#include <memory>
#include <utility>

#include "app/base/fmt.h"
#include "app/base/run_stop.h"
#include "app/base/scan_counters.h"
#include "app/base/visible_text.h"
#include "app/front/progress_line.h"
#include "app/front/selftest.h"
#include "app/gui/action_worker.h"
#include "app/gui/display_text.h"
#include "app/gui/gui_state.h"
#include "app/gui/removal_guard.h"

namespace {

// What the event thread knows of the action on the worker.
enum class Step { scan, plan, first_delete, removal, selftest };

struct Running {
  Step step = Step::scan;
  std::string label;      // "scan", "plan", "delete", "selftest"
  std::string directory;  // for the status at its end
  uint64_t copies = 0;    // a removal's plan
  bool keep_plan = true;  // false once the entries changed under a first press
};

Running g_running;

// A notice that an action runs stays this long before the progress takes the status line back.
constexpr auto kNoticeTime = std::chrono::milliseconds(1500);
std::chrono::steady_clock::time_point g_notice_until;

// The plan the last first press of "Delete copies" showed; empty when none is pending.
ShownPlan g_pending;

void show_in_view(const std::string& text) {
  g_view->set_text(text);
  g_view->cursor = 0;
  g_view->top_row = 0;
}

void show_refusal(const ActionArgs& built) {
  WindowResult refused;
  refused.console.errors.push_back(built.error_line);
  refused.console.rc = 2;
  show_result(refused, built.status);
}

std::string pending_status(const ShownPlan& plan) {
  return fmt(
      "delete: %llu files, %.2f MiB would be removed; press Delete copies again to remove "
      "them",
      static_cast<unsigned long long>(plan.copies()),
      static_cast<double>(plan.copy_bytes()) / 1048576.0);
}

void start(Step step, const std::string& label, const std::string& directory, Work work) {
  clear_stop();
  // After a stop signal the process is ending: a deletion begun now would be cut off midway.
  if (step == Step::removal && !begin_removal()) return;
  g_running = {step, label, directory, 0, true};
  g_status_label->set_text(fmt("%s: running...", label.c_str()));
  g_summary_label->set_text("");
  start_work(g_display, g_window, std::move(work));
}

Work window_run_of(std::vector<std::string> args) {
  return [args = std::move(args)] {
    WorkOutcome outcome;
    outcome.result = window_run(args, outcome.plan);
    return outcome;
  };
}

// The first press's end: the plan is shown as "Plan" shows it and kept when it has copies to
// remove and the entries are still what it was made from.
void show_plan_to_delete(WorkOutcome& outcome) {
  const WindowResult& run = outcome.result;
  if (outcome.plan.copies() == 0) {
    show_result(run, fmt("delete: rc %d in %s, nothing to remove", run.console.rc,
                         g_running.directory.c_str()));
    return;
  }
  if (!g_running.keep_plan) {
    show_result(run, "delete: cancelled, nothing removed");
    return;
  }
  show_result(run, pending_status(outcome.plan));
  g_pending = std::move(outcome.plan);
}

// A stopped scan or plan shows nothing of what it found; a stopped deletion shows and echoes the
// removals it made, and how many of the plan's copies are left.
void show_stopped(const WorkOutcome& outcome) {
  if (g_running.step == Step::removal) {
    const uint64_t removed = scan_progress().files_removed;
    show_result(outcome.result,
                fmt("delete: stopped; %llu %s removed, %llu left",
                    static_cast<unsigned long long>(removed), removed == 1 ? "file" : "files",
                    static_cast<unsigned long long>(g_running.copies - removed)));
    return;
  }
  g_status_label->set_text(g_running.label + ": stopped");
  g_summary_label->set_text(fmt("stopped after %.1f s; nothing changed", work_seconds()));
}

void show_end(WorkOutcome& outcome) {
  if (outcome.result.stopped) {
    show_stopped(outcome);
    return;
  }
  const WindowResult& run = outcome.result;
  switch (g_running.step) {
    case Step::scan:
    case Step::plan:
      show_result(run, fmt("%s: rc %d in %s", g_running.label.c_str(), run.console.rc,
                           g_running.directory.c_str()));
      return;
    case Step::first_delete: show_plan_to_delete(outcome); return;
    case Step::removal:
      show_result(run, fmt("delete: rc %d in %s", run.console.rc, g_running.directory.c_str()));
      return;
    case Step::selftest: show_result(run, fmt("selftest: rc %d", run.console.rc)); return;
  }
}

bool stoppable() { return g_running.step != Step::selftest; }

void say_running() {
  g_notice_until = std::chrono::steady_clock::now() + kNoticeTime;
  g_status_label->set_text(stoppable()
                               ? fmt("%s running; press Escape to stop", g_running.label.c_str())
                               : fmt("%s running; it ends by itself", g_running.label.c_str()));
}

}  // namespace

void set_summary(const std::string& shown) { g_summary_label->set_text(summary_line(shown)); }

void show_result(const WindowResult& result, const std::string& status) {
  print_result(result.console);
  std::string shown = result.shown;
  for (const std::string& line : result.console.errors) shown += visible_text(line) + "\n";
  show_in_view(shown);
  g_status_label->set_text(visible_text(status));
  if (result.console.errors.empty()) {
    set_summary(result.shown);
  } else {
    g_summary_label->set_text(visible_text(result.console.errors.back()));
  }
}

void run_action(GuiAction kind, bool pressed_again) {
  if (work_running()) {
    const bool own = pressed_again && g_running.label == action_label(kind);
    if (!own || !stop_action()) say_running();
    return;
  }
  // Only the press right after a first one deletes; any other action ends the pending plan.
  ShownPlan pending = std::exchange(g_pending, ShownPlan());
  ActionEntries entries{trim(g_dir_entry->text), trim(g_min_entry->text), trim(g_keep_entry->text),
                        g_json_check->active};
  ActionArgs built;
  if (!build_action_args(kind, entries, built)) {
    show_refusal(built);
    return;
  }
  if (kind == GuiAction::remove && !pending.empty()) {
    const uint64_t copies = pending.copies();
    auto plan = std::make_shared<ShownPlan>(std::move(pending));
    start(Step::removal, "delete", built.directory, [plan] {
      return WorkOutcome{delete_shown_plan(std::move(*plan)), ShownPlan()};
    });
    g_running.copies = copies;
    return;
  }
  const Step step = kind == GuiAction::remove ? Step::first_delete
                    : kind == GuiAction::plan ? Step::plan
                                              : Step::scan;
  start(step, action_label(kind), built.directory, window_run_of(built.args));
}

void run_gui_selftest() {
  if (work_running()) {
    say_running();
    return;
  }
  g_pending = ShownPlan();
  start(Step::selftest, "selftest", "", window_run_of({"--selftest"}));
}

void show_mock(const std::string& status) {
  if (work_running()) {
    say_running();
    return;
  }
  g_pending = ShownPlan();
  Result mock = mock_result();
  print_result(mock);
  const std::string shown = visible_lines(mock.text);
  show_in_view(shown);
  g_status_label->set_text(status);
  set_summary(shown);
}

bool action_running() { return work_running(); }

void show_action_progress() {
  const ScanProgress progress = scan_progress();
  std::string status = g_status_label->text;
  if (std::chrono::steady_clock::now() < g_notice_until) {
    // the notice stays
  } else if (stop_requested()) {
    status = g_running.label + ": stopping...";
  } else if (g_running.step == Step::removal) {
    status = fmt("delete: %llu of %llu files removed",
                 static_cast<unsigned long long>(progress.files_removed),
                 static_cast<unsigned long long>(g_running.copies));
  } else if (g_running.step != Step::selftest) {
    status = g_running.label + ": " + progress_counts(progress);
  }
  g_status_label->set_text(status);
  g_summary_label->set_text(fmt("%s for %.1f s", g_running.label.c_str(), work_seconds()));
}

void finish_action() {
  WorkOutcome outcome = take_outcome();
  show_end(outcome);
  if (g_running.step == Step::removal) end_removal();
}

bool stop_action() {
  if (!work_running()) return false;
  if (!stoppable()) {
    say_running();
    return true;
  }
  request_stop();
  g_notice_until = {};
  g_status_label->set_text(g_running.label + ": stopping...");
  return true;
}

void end_action_for_close(int wait_ms) {
  if (!work_running()) return;
  if (stoppable()) request_stop();
  const bool read_only = g_running.step != Step::removal && g_running.step != Step::selftest;
  if (!wait_for_work(read_only ? wait_ms : -1)) return;
  finish_action();
}

bool delete_pending() { return !g_pending.empty(); }

bool drop_pending_delete() {
  if (work_running() && g_running.step == Step::first_delete) g_running.keep_plan = false;
  if (g_pending.empty()) return false;
  g_pending = ShownPlan();
  g_status_label->set_text("delete: cancelled, nothing removed");
  return true;
}
