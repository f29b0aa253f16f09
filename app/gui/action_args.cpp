/*
 * Turns the window's entries into an argument list that parse_settings can read, or into one
 * refusal with its error and status lines. Dash, length and size checks come before the one that
 * touches the file system, and the first failure ends the build. A refusal empties the arguments
 * in `out`, while success replaces `out` whole, so no earlier refusal shows through.
 */
#include "app/gui/action_args.h"

#include <cstddef>

#include "app/base/fmt.h"
#include "app/front/window_checks.h"

namespace {

constexpr std::size_t kDirCap = 500;
constexpr std::size_t kShortEntryCap = 20;
constexpr const char* kMinSizeCap = "1000000000";

bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Compares as text: twenty digits do not fit in 64 bits.
bool digits_exceed(const std::string& digits, const std::string& cap) {
  // Without leading zeros the longer number is the larger, and equal lengths compare digit by
  // digit. Against the cap, "00000000001000000000" becomes "1000000000", which is equal and
  // passes; "1000000001" exceeds it, and "0999999999" shrinks to nine digits and passes.
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return false;
  std::string value = digits.substr(first);
  if (value.size() != cap.size()) return value.size() > cap.size();
  return value > cap;
}

// The status line reads "LABEL: WHAT".
bool refuse(GuiAction action, const std::string& error_line, const char* what, ActionArgs& out) {
  out.args.clear();
  out.error_line = error_line;
  out.status = fmt("%s: %s", action_label(action), what);
  return false;
}

}  // namespace

const char* action_label(GuiAction action) {
  switch (action) {
    case GuiAction::scan: return "scan";
    case GuiAction::plan: return "plan";
    case GuiAction::remove: return "delete";
  }
  // Reached only by a value outside the enumerators, since the switch covers all three.
  return "delete";
}

bool build_action_args(GuiAction action, const ActionEntries& entries, ActionArgs& out) {
  if (entries.dir.empty())
    return refuse(action, "twinsift: type a directory (nothing scanned or deleted)",
                  "no directory typed", out);
  // parse_settings reads a leading dash as an option, so a directory typed as "--delete" would ask
  // for a deletion.
  if (entries.dir[0] == '-')
    return refuse(action, "twinsift: GUI directory must not start with '-'", "dash directory", out);
  if (entries.dir.size() > kDirCap || entries.min_size.size() > kShortEntryCap ||
      entries.keep.size() > kShortEntryCap)
    return refuse(action, "twinsift: GUI entries are capped (dir 500, min-size 20, keep 20 chars)",
                  "entry too long", out);
  if (all_digits(entries.min_size) && digits_exceed(entries.min_size, kMinSizeCap))
    return refuse(action, "twinsift: GUI min-size is capped at 1000000000", "min-size too large",
                  out);
  std::string directory, error_line;
  if (!check_directory(entries.dir, directory, error_line))
    return refuse(action, error_line,
                  error_line.starts_with(kNoSuchDirectoryLine) ? "no such directory"
                                                               : "cannot open directory",
                  out);
  if (!entries.keep.empty() && !keep_word_known(entries.keep))
    return refuse(action, kUnknownKeepLine, "unknown keep word", out);

  out = ActionArgs{};
  out.directory = directory;
  // The engine gets the directory as it was typed, not the absolute path.
  out.args.push_back(entries.dir);
  // An empty entry adds no option, which leaves the run at its default.
  if (!entries.min_size.empty()) {
    out.args.push_back("--min-size");
    out.args.push_back(entries.min_size);
  }
  if (!entries.keep.empty()) {
    out.args.push_back("--keep");
    out.args.push_back(entries.keep);
  }
  // A removal gets --plan here and not --delete; delete_shown_plan switches the removal on later,
  // in its own copy of the settings.
  if (action != GuiAction::scan) out.args.push_back("--plan");
  if (entries.json) out.args.push_back("--json");
  return true;
}
