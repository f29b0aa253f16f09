// The window's engine runs. The window shows what the console prints for the same arguments, with
// every name as visible_text shows it, and it deletes only a plan it has shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base/result.h"

// A plan the window has shown, with the scan's records it points into and the settings of its
// run, kept so that a deletion removes exactly the copies it showed, each against the survivor
// it showed. It owns its records: later runs leave it as it was.
class ShownPlan {
 public:
  struct State;
  ShownPlan();
  explicit ShownPlan(std::unique_ptr<State> state);
  ShownPlan(ShownPlan&& other) noexcept;
  ShownPlan& operator=(ShownPlan&& other) noexcept;
  ~ShownPlan();

  bool empty() const { return !state_; }
  // Its DROP lines and their bytes; 0 for an empty one.
  uint64_t copies() const;
  uint64_t copy_bytes() const;
  State* state() const { return state_.get(); }

 private:
  std::unique_ptr<State> state_;
};

// What the console prints and what the window shows of it.
struct WindowResult {
  Result console;     // exactly what logic_run gives for the same arguments
  std::string shown;  // console.text with every name in visible form; the error lines are apart
  // A stop request (run_stop.h) ended the run early: a scan has nothing to show then (both texts
  // are empty), a deletion what it did up to there.
  bool stopped = false;
};

// Runs `args` as logic_run does. `plan` becomes the plan of the scan, or empty when the run ended
// before one (an answer, the self-test, an unknown option, a stop).
WindowResult window_run(const std::vector<std::string>& args, ShownPlan& plan);

// Removes the copies of `plan`, which is not empty, as a run with its arguments and --delete --yes
// removes those of its scan, with the same checks before every removal: a file that is no longer
// what the scan recorded stays, and its line says why. The result is what such a run prints after
// its scan's own error lines. The removed copies count in count_file_removed, from 0.
WindowResult delete_shown_plan(ShownPlan plan);
