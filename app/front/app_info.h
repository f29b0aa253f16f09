// What twinsift tells the framework about itself.
#pragma once

#include <string>
#include <vector>

extern const char* const kAppName;     // "twinsift"
extern const char* const kAppVersion;  // the framework's --version answer
extern const char* const kAppUsage;    // the application part of --help

// Long options the common parser passes through to the application.
const std::vector<std::string>& app_option_list();

// Columns of the CSV sampling log (their presence enables --logging and --interval).
const std::vector<std::string>& app_log_columns();
