/*
 * Turns the command line and environment into an OvOptions and settles theme and render mode for
 * the process. ov_options_parse walks the arguments once: it answers --help, --version and a bare
 * --theme itself, checks the common options and collects what belongs to the app in `rest`. A
 * theme becomes active the moment it is named, while the render mode waits in a CommandLineMode
 * until the loop has ended, so a bad argument leaves the global mode unchanged. ORVANE_THEME is
 * consulted only when no theme is set by then.
 */
#include "framework/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "toolkit/design.h"
#include "toolkit/render_mode.h"

// The parser fills the `opts` it is handed and does not touch this global by itself.
OvOptions g_opts;

namespace {

bool starts_with(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// An option spelt exactly `name`, or `name` followed by '=' and a value.
bool is_option(const char* arg, const char* name) {
  size_t n = std::strlen(name);
  return std::strncmp(arg, name, n) == 0 && (arg[n] == '\0' || arg[n] == '=');
}

// An entry ending in '=' matches as a prefix, so "--depth=" admits "--depth=3"; an entry without
// it must equal the whole argument.
bool app_accepts(const std::vector<std::string>& app_options, const char* arg) {
  for (const std::string& entry : app_options) {
    bool prefix_entry = !entry.empty() && entry.back() == '=';
    if (prefix_entry ? starts_with(arg, entry.c_str()) : entry == arg) return true;
  }
  return false;
}

// The text after the first '=' of the argument, else the next argument (consumed whatever it
// looks like), else nothing.
std::optional<std::string> take_value(int argc, char** argv, int& i) {
  // Only the first '=' splits, so "--logging=a=b.csv" yields "a=b.csv". "--logging=" yields an
  // empty string, not nullopt, so callers that need text test for both.
  if (const char* eq = std::strchr(argv[i], '=')) return std::string(eq + 1);
  if (i + 1 < argc) return std::string(argv[++i]);
  return std::nullopt;
}

bool parse_geometry(const std::string& value, int& width, int& height) {
  int w = 0, h = 0;
  char extra = 0;
  // The trailing %c catches leftovers: "800x600" converts two items, "800x600px" converts three
  // and is refused. The outputs are written only after the range check, so a bad value leaves the
  // old size in place.
  if (std::sscanf(value.c_str(), "%dx%d%c", &w, &h, &extra) != 2) return false;
  if (w < 200 || w > 7680 || h < 150 || h > 4320) return false;
  width = w;
  height = h;
  return true;
}

bool parse_positive_seconds(const std::string& value, double& seconds) {
  const char* text = value.c_str();
  char* end = nullptr;
  double number = std::strtod(text, &end);
  // `end == text` means no number was found, and a character left at `end` means trailing text, as
  // in "5s". The comparison is negated so that NaN, which strtod accepts, is refused along with
  // zero and negatives.
  if (end == text || *end != '\0' || !(number > 0.0)) return false;
  seconds = number;
  return true;
}

// The mode the command line named, read where it is given and applied after a successful parse.
struct CommandLineMode {
  // `mode` counts only when this is set; otherwise the render mode already in force stays.
  bool given = false;
  xf::RenderMode mode = xf::RenderMode::retained;
  bool prerender = false;
};

// Looks the name up; an unknown name is reported with the theme list and clears the choice.
bool select_theme(const std::string& name, OvOptions& opts) {
  opts.theme = ov_theme_find(name.c_str());
  if (!opts.theme) {
    std::fprintf(stderr, "error: unknown theme '%s'\n", name.c_str());
    std::fputs(ov_theme_list().c_str(), stderr);
    return false;
  }
  ov_theme_active_ref() = opts.theme;
  return true;
}

void apply_render_mode(const OvOptions& opts, const CommandLineMode& named) {
  // Prerender outranks a named mode, whatever their order on the command line: "--prerender
  // --render-mode dirty" still ends in retained. With neither given, the global state is not
  // touched.
  if (opts.prerender || named.prerender) {
    xf::render_mode_state() = xf::RenderMode::retained;
    xf::prerender_state() = true;
  } else if (named.given) {
    xf::render_mode_state() = named.mode;
  }
}

}  // namespace

std::string ov_theme_list() {
  std::string out = "Available themes (--theme <name> or ORVANE_THEME=<name>):\n";
  for (const OvTheme& theme : kOvThemes) {
    char line[512];
    std::snprintf(line, sizeof line, "  %-20s %s (%s)\n", theme.name, theme.description,
                  theme.dark ? "dark" : "light");
    out += line;
  }
  return out;
}

std::string ov_options_usage(const char* app_name, const char* app_usage,
                             const std::vector<std::string>& log_columns) {
  std::string out = std::string("usage: ") + app_name + " [common options] [app options]\n";
  if (app_usage && *app_usage) out += std::string(app_usage) + "\n";
  out +=
      "common options:\n"
      "  --help                 show this help and exit 0 (no GUI)\n"
      "  --version              print app name + version and exit 0\n"
      "  --theme <name>         color theme (bare --theme lists themes, exit 0)\n"
      "  --theme=<name>         same; ORVANE_THEME env fallback, CLI wins\n"
      "  --geometry WxH         window size, 200x150..7680x4320\n"
      "  --fullscreen           fullscreen window\n"
      "  --screenshot FILE.png  capture own window after settle, then exit\n"
      "  --verbose / --quiet    log verbosity\n"
      "  --render-mode MODE     immediate|dirty|retained (default retained;\n"
      "                         ORVANE_RENDER_MODE env fallback)\n"
      "  --prerender            retained + warm caches on first frame\n";
  // Empty log columns mark an app without logging; the parser uses the same test to refuse
  // --logging and --interval.
  if (log_columns.empty()) {
    out +=
        "  --logging/--interval   not supported by this app: one-shot file/content\n"
        "operation, no sampled state (see README)\n";
  } else {
    out += "  --logging FILE.csv     CSV log (append; header timestamp,app,event";
    for (const std::string& column : log_columns) out += "," + column;
    out += ")\n";
    out += "  --interval SECONDS     logging sample interval (default 5, must be > 0)\n";
  }
  return out;
}

// Returns kOvParseContinue when the app should go on, kOvParseAnswered once the request has been
// printed to stdout, and kOvParseUsageError after a message on stderr. On the last two `opts` may
// be partly filled, because each option is stored as it is met.
int ov_options_parse(int argc, char** argv, const char* app_name, const char* app_version,
                     const char* app_usage, const std::vector<std::string>& app_options,
                     const std::vector<std::string>& log_columns, OvOptions& opts) {
  auto usage_error = [&](const std::string& message) {
    std::string usage = ov_options_usage(app_name, app_usage, log_columns);
    std::fprintf(stderr, "error: %s\n%s", message.c_str(), usage.c_str());
    return kOvParseUsageError;
  };

  opts.app_name = app_name;
  opts.log_columns = log_columns;
  CommandLineMode named_mode;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--logic") == 0) {
      // The logic commands take the rest of the line verbatim.
      for (int j = i; j < argc; ++j) opts.rest.emplace_back(argv[j]);
      // This leaves only the loop: options given before --logic keep their effect, and the theme
      // fallback and render mode below are still applied.
      break;
    }
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(ov_options_usage(app_name, app_usage, log_columns).c_str(), stdout);
      return kOvParseAnswered;
    }
    if (std::strcmp(arg, "--version") == 0) {
      std::printf("%s %s\n", app_name, app_version);
      return kOvParseAnswered;
    }
    if (is_option(arg, "--theme")) {
      std::string name;
      // Index 7 is just past "--theme", where is_option has already found either '=' or the end of
      // the string. Unlike take_value, the separate form does not swallow a following "--"
      // argument, so "--theme --verbose" lists the themes.
      if (arg[7] == '=') {
        name = arg + 8;
      } else if (i + 1 < argc && !starts_with(argv[i + 1], "--")) {
        name = argv[++i];
      } else {
        std::fputs(ov_theme_list().c_str(), stdout);
        return kOvParseAnswered;
      }
      if (!select_theme(name, opts)) return kOvParseUsageError;
    } else if (is_option(arg, "--geometry")) {
      std::optional<std::string> value = take_value(argc, argv, i);
      if (!value) return usage_error("--geometry needs WxH");
      if (!parse_geometry(*value, opts.width, opts.height))
        return usage_error("invalid --geometry '" + *value + "' (want WxH, 200x150..7680x4320)");
    } else if (std::strcmp(arg, "--fullscreen") == 0) {
      opts.fullscreen = true;
    } else if (is_option(arg, "--screenshot")) {
      std::optional<std::string> value = take_value(argc, argv, i);
      if (!value || value->empty()) return usage_error("--screenshot needs a file");
      opts.screenshot = *value;
    } else if (std::strcmp(arg, "--verbose") == 0) {
      opts.verbosity = 1;
    } else if (std::strcmp(arg, "--quiet") == 0) {
      opts.verbosity = -1;
    } else if (is_option(arg, "--logging")) {
      if (log_columns.empty()) return usage_error("--logging not supported by this app");
      std::optional<std::string> value = take_value(argc, argv, i);
      if (!value || value->empty()) return usage_error("--logging needs a file");
      opts.logging = *value;
    } else if (is_option(arg, "--interval")) {
      if (log_columns.empty())
        return usage_error("--interval not supported by this app (logging is N/A, see README)");
      std::optional<std::string> value = take_value(argc, argv, i);
      if (!value) return usage_error("--interval needs seconds");
      if (!parse_positive_seconds(*value, opts.interval))
        return usage_error("invalid --interval '" + *value + "' (must be a number > 0)");
    } else if (std::strcmp(arg, "--prerender") == 0) {
      opts.prerender = true;
    } else if (is_option(arg, "--render-mode")) {
      std::optional<std::string> value = take_value(argc, argv, i);
      if (!value || value->empty())
        return usage_error("--render-mode needs immediate|dirty|retained");
      if (!xf::parse_render_mode(*value, named_mode.mode, named_mode.prerender))
        return usage_error("invalid --render-mode '" + *value +
                           "' (want immediate|dirty|retained)");
      named_mode.given = true;
      opts.render_mode = *value;
    } else if (starts_with(arg, "--")) {
      // Only the option itself is checked here. In "--depth 3" the "3" comes round the loop as an
      // argument of its own, and `rest` keeps the two in order.
      if (!app_accepts(app_options, arg)) return usage_error(std::string("unknown option ") + arg);
      opts.rest.emplace_back(arg);
    } else {
      // Arguments with a single dash also end up here unchecked, so the app has to judge them.
      opts.rest.emplace_back(arg);
    }
  }

  if (!opts.theme) {
    const char* env = std::getenv("ORVANE_THEME");
    // An empty ORVANE_THEME counts as unset, but an unknown name in it stops the start just as it
    // does on the command line.
    if (env && *env && !select_theme(env, opts)) return kOvParseUsageError;
  }
  apply_render_mode(opts, named_mode);
  // The theme is still null here when neither the caller, the command line nor the environment
  // chose one.
  ov_apply_design(opts.theme);
  return kOvParseContinue;
}
