// The framework's common command-line options, shared by every application built on it.
#pragma once

#include <string>
#include <vector>

#include "themes/themes.h"

struct OvOptions {
  const OvTheme* theme = nullptr;  // --theme, --theme=, or ORVANE_THEME
  int width = 0;                   // --geometry; 0 lets the application choose
  int height = 0;
  bool fullscreen = false;
  std::string screenshot;   // PNG path; empty: no screenshot
  int verbosity = 0;        // --verbose 1, --quiet -1
  std::string logging;      // CSV path; empty: no log
  double interval = 5.0;    // seconds between samples
  std::string render_mode;  // immediate|dirty|retained|prerender, as given
  bool prerender = false;
  std::vector<std::string> rest;         // every argument the parser does not own, in order
  std::string app_name;                  // as given to ov_options_parse; the log's application name
  std::vector<std::string> log_columns;  // as given to ov_options_parse; the log's columns
};

// Result codes of ov_options_parse.
enum : int {
  kOvParseContinue = 0,   // parsed; run the application
  kOvParseAnswered = 1,   // --help, --version or the theme list was printed; exit 0
  kOvParseUsageError = 2  // the message is on standard error; exit 2
};

// Parses argv[1..] into `opts`. Answers --help, -h, --version and a bare --theme on standard
// output; reports usage errors on standard error. `app_options` lists the application's long
// options (an entry ending in '=' accepts any argument it begins with); an empty `log_columns`
// means the application supports neither --logging nor --interval. On success it also sets the
// active theme, the render mode and the design record.
int ov_options_parse(int argc, char** argv, const char* app_name, const char* app_version,
                     const char* app_usage, const std::vector<std::string>& app_options,
                     const std::vector<std::string>& log_columns, OvOptions& opts);

// The complete help text printed by --help and after every usage error.
std::string ov_options_usage(const char* app_name, const char* app_usage,
                             const std::vector<std::string>& log_columns);

// The theme listing printed by a bare --theme and after an unknown theme.
std::string ov_theme_list();

// The program's one parsed options record.
extern OvOptions g_opts;
