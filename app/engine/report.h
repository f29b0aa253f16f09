// The text and JSON reports, built from the plan.
#pragma once

#include <string>
#include <string_view>

#include "app/engine/plan.h"

// How a report writes a name: the console writes the bytes as they are (append_name_bytes, or
// append_json_string in JSON); the window writes them so that every name shows as itself.
using NameFormat = void (*)(std::string& out, std::string_view name);
void append_name_bytes(std::string& out, std::string_view name);

// Each report begins with its open call, which reserves room for the whole text in `out` at once
// (an upper bound, escapes aside), so that the largest reports are not copied while they grow.
// The text report: `policy_text` is the keep policy its lines name; `with_deletions` reserves
// room for the "deleted" lines a deletion adds to it.
void report_text_open(std::string& out, const Plan& plan, const std::string& policy_text,
                      bool with_deletions);
// Header, KEEP line and one line per copy, tagged "DROP" when `drop_tag` is set.
void report_group_text(std::string& out, const Plan& plan, const PlanGroup& group,
                       const std::string& policy_text, bool drop_tag, NameFormat name);
void report_summary_text(std::string& out, const Plan& plan);

// The JSON document; a deletion's lines go elsewhere.
void report_json_open(std::string& out, const Plan& plan, const std::string& dir, NameFormat name);
void report_json_group(std::string& out, const Plan& plan, const PlanGroup& group, bool first_group,
                       NameFormat name);
void report_json_close(std::string& out, const Plan& plan);
