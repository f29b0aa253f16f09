#include "app/gui/gui_actions.h"

#include "app/base/fmt.h"
#include "app/front/logic.h"
#include "app/front/selftest.h"
#include "app/gui/action_args.h"
#include "app/gui/display_text.h"
#include "app/gui/gui_state.h"

namespace {

void show_in_view(const std::string& text) {
  g_view->set_text(text);
  g_view->cursor = 0;
  g_view->top_row = 0;
}

}  // namespace

void set_summary(const std::string& text) { g_summary_label->set_text(summary_line(text)); }

void show_result(const Result& result, const std::string& status) {
  print_result(result);
  std::string shown = sanitize_display(result.text);
  for (const std::string& line : result.errors) shown += sanitize_display(line) + "\n";
  show_in_view(shown);
  g_status_label->set_text(sanitize_display(status));
  if (result.errors.empty()) {
    set_summary(result.text);
  } else {
    g_summary_label->set_text(sanitize_display(result.errors.back()));
  }
}

void run_action(GuiAction kind, ShowRunning show_running) {
  ActionEntries entries{trim(g_dir_entry->text), trim(g_min_entry->text), trim(g_keep_entry->text),
                        g_json_check->active};
  ActionArgs built;
  if (!build_action_args(kind, entries, built)) {
    Result refused;
    refused.errors.push_back(built.error_line);
    refused.rc = 2;
    show_result(refused, built.status);
    return;
  }
  // A sign of life while the engine blocks the window.
  g_status_label->set_text(fmt("%s: running...", action_label(kind)));
  show_running();
  Result result = logic_run(built.args);
  show_result(result, fmt("%s: rc %d", action_label(kind), result.rc));
}

void run_gui_selftest(ShowRunning show_running) {
  g_status_label->set_text("selftest: running...");
  show_running();
  Result result = logic_run({"--selftest"});
  show_result(result, fmt("selftest: rc %d", result.rc));
}

void show_mock(const std::string& status) {
  Result mock = mock_result();
  print_result(mock);
  show_in_view(sanitize_display(mock.text));
  g_status_label->set_text(status);
  set_summary(mock.text);
}
