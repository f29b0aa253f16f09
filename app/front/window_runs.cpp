/*
 * Runs the engine for the window in two steps: one call scans, reports and hands its plan over,
 * and a later one deletes from that same plan without scanning again. Both go through
 * report_and_act, which fills the console's text and its visible form side by side. The plan and
 * the records it points into stay together in one heap-held state.
 */
#include "app/front/window_runs.h"

#include <utility>

#include "app/base/run_stop.h"
#include "app/base/scan_counters.h"
#include "app/base/visible_text.h"
#include "app/engine/file_table.h"
#include "app/engine/plan.h"
#include "app/front/engine_run.h"

struct ShownPlan::State {
  RunSettings settings;
  FileTable table;  // the plan points into it
  Plan plan;
};

// Defined here, where State is complete, because the unique_ptr's deleter needs the full type.
ShownPlan::ShownPlan() = default;
ShownPlan::ShownPlan(std::unique_ptr<State> state) : state_(std::move(state)) {}
ShownPlan::ShownPlan(ShownPlan&& other) noexcept = default;
ShownPlan& ShownPlan::operator=(ShownPlan&& other) noexcept = default;
ShownPlan::~ShownPlan() = default;

uint64_t ShownPlan::copies() const { return state_ ? state_->plan.copies() : 0; }
uint64_t ShownPlan::copy_bytes() const { return state_ ? state_->plan.wasted_bytes : 0; }

WindowResult window_run(const std::vector<std::string>& args, ShownPlan& plan) {
  // Drops the earlier plan first, so that an early return or an exception from the scan leaves it
  // empty.
  plan = ShownPlan();
  WindowResult out;
  RunSettings settings;
  if (answer_before_scan(args, settings, out.console)) {
    out.shown = visible_lines(out.console.text);
    return out;
  }
  // On the heap from the start: handing the plan over moves only the pointer, and the table keeps
  // its address.
  auto state = std::make_unique<ShownPlan::State>();
  state->settings = settings;
  state->plan = scan_and_plan(settings, state->table, out.console);
  if (stop_requested()) {
    out.console = Result{};
    out.stopped = true;
    return out;
  }
  report_and_act(settings, state->plan, LiveOutput::off, out.console, &out.shown);
  plan = ShownPlan(std::move(state));
  return out;
}

WindowResult delete_shown_plan(ShownPlan plan) {
  WindowResult out;
  const ShownPlan::State& state = *plan.state();
  RunSettings settings = state.settings;
  settings.remove = true;
  settings.yes = true;
  scan_counters_reset();
  report_and_act(settings, state.plan, LiveOutput::off, out.console, &out.shown);
  out.stopped = stop_requested();
  return out;
}
