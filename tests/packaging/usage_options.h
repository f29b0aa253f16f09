// The options that twinsift's usage texts name, for checking the documents installed with it.
#pragma once

#include <set>
#include <string>

// Every "--name" in `text`.
std::set<std::string> options_named_in(const std::string& text);

// The options named by the usage of --help and by the scan's own help (--logic run --help).
std::set<std::string> usage_options();
