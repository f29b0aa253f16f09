// The text and JSON reports, built from the plan.
#pragma once

#include <string>

#include "app/engine/plan.h"

// Header, KEEP line and one line per copy, tagged "DROP" when `drop_tag` is set.
void report_group_text(std::string& out, const Plan& plan, const PlanGroup& group,
                       const std::string& policy_text, bool drop_tag);
void report_summary_text(std::string& out, const Plan& plan);

// An upper bound on the report's length (escapes aside): with it reserved up front the text is
// allocated once, instead of doubling past twice its size while the largest reports grow.
size_t report_size_hint(const Plan& plan, const std::string& policy_text, bool with_deletions);

void report_json_open(std::string& out, const std::string& dir);
void report_json_group(std::string& out, const Plan& plan, const PlanGroup& group,
                       bool first_group);
void report_json_close(std::string& out, const Plan& plan);
