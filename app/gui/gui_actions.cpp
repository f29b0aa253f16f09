#include "app/gui/gui_actions.h"

#include <utility>

#include "app/base/fmt.h"
#include "app/base/visible_text.h"
#include "app/front/selftest.h"
#include "app/gui/display_text.h"
#include "app/gui/gui_state.h"

namespace {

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

// The first press: the plan is shown as "Plan" shows it and kept when it has copies to remove.
void show_plan_to_delete(const ActionArgs& built) {
  ShownPlan plan;
  WindowResult run = window_run(built.args, plan);
  if (plan.copies() == 0) {
    show_result(run, fmt("delete: rc %d in %s, nothing to remove", run.console.rc,
                         built.directory.c_str()));
    return;
  }
  show_result(run, pending_status(plan));
  g_pending = std::move(plan);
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

void run_action(GuiAction kind, ShowRunning show_running) {
  // Only the press right after a first one deletes; any other action ends the pending plan.
  ShownPlan pending = std::exchange(g_pending, ShownPlan());
  ActionEntries entries{trim(g_dir_entry->text), trim(g_min_entry->text), trim(g_keep_entry->text),
                        g_json_check->active};
  ActionArgs built;
  if (!build_action_args(kind, entries, built)) {
    show_refusal(built);
    return;
  }
  // A sign of life while the engine blocks the window.
  g_status_label->set_text(fmt("%s: running...", action_label(kind)));
  show_running();
  if (kind == GuiAction::remove && !pending.empty()) {
    WindowResult removed = delete_shown_plan(std::move(pending));
    show_result(removed, fmt("delete: rc %d in %s", removed.console.rc, built.directory.c_str()));
  } else if (kind == GuiAction::remove) {
    show_plan_to_delete(built);
  } else {
    ShownPlan unused;
    WindowResult run = window_run(built.args, unused);
    show_result(
        run, fmt("%s: rc %d in %s", action_label(kind), run.console.rc, built.directory.c_str()));
  }
}

void run_gui_selftest(ShowRunning show_running) {
  g_pending = ShownPlan();
  g_status_label->set_text("selftest: running...");
  show_running();
  ShownPlan none;
  WindowResult result = window_run({"--selftest"}, none);
  show_result(result, fmt("selftest: rc %d", result.console.rc));
}

void show_mock(const std::string& status) {
  g_pending = ShownPlan();
  Result mock = mock_result();
  print_result(mock);
  const std::string shown = visible_lines(mock.text);
  show_in_view(shown);
  g_status_label->set_text(status);
  set_summary(shown);
}

bool delete_pending() { return !g_pending.empty(); }

bool drop_pending_delete() {
  if (g_pending.empty()) return false;
  g_pending = ShownPlan();
  g_status_label->set_text("delete: cancelled, nothing removed");
  return true;
}
