#include "app/front/app_info.h"

const char* const kAppName = "twinsift";
const char* const kAppVersion = "1.0.0";
const char* const kAppUsage =
    "app options: --zolvo --delete --json --keep --logic --min-size --plan --selftest --yes "
    "(common options come first; --logic ... is verbatim)";

// The '=' forms only make the common parser pass such arguments through; the console front end
// recognises the bare forms alone.
const std::vector<std::string>& app_option_list() {
  static const std::vector<std::string> options = {
      "--zolvo", "--zolvo=", "--delete",   "--delete=",   "--json",     "--json=",
      "--keep",  "--keep=",  "--logic",    "--logic=",    "--min-size", "--min-size=",
      "--plan",  "--plan=",  "--selftest", "--selftest=", "--yes",      "--yes=",
  };
  return options;
}

const std::vector<std::string>& app_log_columns() {
  static const std::vector<std::string> columns = {"root_fs_free_bytes", "root_fs_used_bytes"};
  return columns;
}
