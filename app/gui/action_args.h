// From the window's entries to the engine's argument list, with the window's own checks.
#pragma once

#include <string>
#include <vector>

enum class GuiAction { scan, plan, remove };

// What the entries held when the button was pressed, already trimmed.
struct ActionEntries {
  std::string dir;
  std::string min_size;
  std::string keep;
  bool json = false;
};

// Either the arguments for the engine or the one refusal to show instead.
struct ActionArgs {
  std::vector<std::string> args;
  std::string directory;   // the typed directory as an absolute path, for the status line
  std::string error_line;  // set when the entries were refused; then nothing runs
  std::string status;      // the status line of a refusal
};

// "scan", "plan" or "delete".
const char* action_label(GuiAction action);

// Checks the entries in a fixed order (empty directory, leading dash, entry lengths, minimum size
// cap, a directory that is there, a keep word of a policy) and builds the argument list; a
// deletion's first step shows its plan, so `remove` builds the arguments of a plan. Returns false
// with error_line and status set on the first refusal.
bool build_action_args(GuiAction action, const ActionEntries& entries, ActionArgs& out);
