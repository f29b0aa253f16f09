/*
 * Sorts the console arguments in one pass: some end the run with an error, some are used up here,
 * and the rest go on in their original order. console_precheck_logic hands each argument to
 * examine, which moves the index past a separate option value and collects what it does not know
 * in `passed`. Help and version requests travel through `passed` too and are answered after the
 * whole line was examined, so an error anywhere wins over them.
 */
#include "app/front/console_precheck.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "app/base/fmt.h"

namespace {

const char* const gui_opts[] = {"--theme", "--geometry", "--fullscreen", "--screenshot"};

const char* const kAppHelp =
    "twinsift - find duplicate files by content hash\n"
    "\n"
    "Usage: twinsift [dir] [options]\n"
    "  dir                  directory to scan (default: .)\n"
    "  --min-size N         ignore files smaller than N bytes (default 1; 0 = all)\n"
    "  --keep POLICY        newest|largest|oldest|smallest (default: newest)\n"
    "  --plan               print the deletion plan (what --delete would remove)\n"
    "  --delete [--yes]     delete non-kept copies (prompts unless --yes)\n"
    "  --json               machine-readable output\n"
    "  --selftest           run a built-in test on sample files, exit 0 on success\n"
    "  --help               this help\n"
    "\n"
    "Files are grouped by size first (cheap), then SHA-256 hashed only when a\n"
    "size collision exists. The keep policy picks one survivor per group.\n";

const char* const kCommonConsoleOptions =
    "common console options:\n"
    "  --help                 show this help and exit 0\n"
    "  --version              print app name + version and exit 0\n"
    "  --logging FILE.csv     not supported by this app: one-shot scan/report on a user-supplied "
    "path; no time series\n"
    "  --interval SECONDS     validated (default 5, must be > 0); no logging to sample\n"
    "  --verbose / --quiet    common-option diagnostics\n";

bool is_request(const std::string& arg) {
  return arg == "--help" || arg == "-h" || arg == "--version";
}

// The value of `--name=VALUE`, or of `--name` followed by the next argument (then consumed).
// nullopt when the argument is not this option; sets `missing` when no value follows.
std::optional<std::string> option_value(const std::vector<std::string>& args, size_t& i,
                                        const std::string& name, bool& missing) {
  const std::string& arg = args[i];
  if (arg.compare(0, name.size() + 1, name + "=") == 0) return arg.substr(name.size() + 1);
  if (arg != name) return std::nullopt;
  if (i + 1 >= args.size()) {
    missing = true;
    return std::string();
  }
  return args[++i];
}

// The whole text must be a number: "5s" leaves `end` at the "s" and is refused. NaN needs its own
// test because it compares false with everything, and the upper bound turns away infinity, which
// strtod also returns on overflow. `seconds` is changed on success alone.
bool valid_interval(const std::string& text, double& seconds) {
  if (text.empty()) return false;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || std::isnan(value) || value > 1e308 || value <= 0) return false;
  seconds = value;
  return true;
}

// The error line for the argument at `i`, or empty when it is not refused.
std::string examine(const std::vector<std::string>& args, size_t& i, int& verbosity,
                    double& interval, std::vector<std::string>& passed) {
  const std::string& arg = args[i];
  for (const char* gui : gui_opts) {
    std::string name = gui;
    // The name must end the argument or be followed by "=", so "--themes" is not taken for
    // "--theme".
    if (arg == name || arg.compare(0, name.size() + 1, name + "=") == 0)
      return fmt("twinsift: error: console-only app: GUI option %s is not supported", gui);
  }
  bool missing = false;
  if (std::optional<std::string> file = option_value(args, i, "--logging", missing)) {
    if (missing || file->empty()) return "twinsift: error: --logging needs a file";
    return "twinsift: error: --logging not supported by this app: one-shot scan/report on a "
           "user-supplied path; no time series";
  }
  if (std::optional<std::string> value = option_value(args, i, "--interval", missing)) {
    if (missing) return "twinsift: error: --interval needs a value (seconds > 0)";
    if (!valid_interval(*value, interval))
      return fmt("twinsift: error: invalid --interval '%s' (want seconds > 0)", value->c_str());
    // Not added to `passed`: the option and its value are used up here, and a repeated --interval
    // replaces the earlier value.
    return "";
  }
  // The last of the two wins, so "--verbose --quiet" ends at -1 and prints no diagnostics line.
  if (arg == "--verbose")
    verbosity = 1;
  else if (arg == "--quiet")
    verbosity = -1;
  else
    passed.push_back(arg);
  return "";
}

}  // namespace

std::string console_help_text() { return std::string(kAppHelp) + kCommonConsoleOptions; }

bool console_precheck_logic(std::vector<std::string>& args, Result& result) {
  bool requested = false;
  for (const std::string& arg : args) requested = requested || is_request(arg);
  int verbosity = 0;
  double interval = 5.0;
  std::vector<std::string> passed;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string error = examine(args, i, verbosity, interval, passed);
    if (!error.empty()) {
      // The first refused argument ends the run, with `args` still as the caller gave them.
      result.errors.push_back(error);
      result.rc = 2;
      return true;
    }
  }
  args = passed;
  if (requested) {
    // The first request in argument order is answered: "--version --help" prints the version
    // alone.
    for (const std::string& arg : args) {
      if (!is_request(arg)) continue;
      result.text += arg == "--version" ? "twinsift 0.1.0\n" : console_help_text();
      return true;
    }
  }
  // This line goes out through `errors`, but rc is left alone and the run goes on.
  if (verbosity == 1)
    result.errors.push_back(
        fmt("twinsift: console options: logging=off interval=%gs verbosity=1", interval));
  return false;
}
