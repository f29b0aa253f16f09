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
  std::string error_line;  // set when the entries were refused; then nothing runs
  std::string status;      // the status line of a refusal
};

// "scan", "plan" or "delete".
const char* action_label(GuiAction action);

// Checks the entries in a fixed order (empty directory, leading dash, entry lengths, minimum size
// cap) and builds the argument list. Returns false with error_line and status set on the first
// refusal.
bool build_action_args(GuiAction action, const ActionEntries& entries, ActionArgs& out);
