// The text and JSON reports, built from the plan.
#pragma once

#include <string>

#include "app/plan.h"

// Header, KEEP line and one line per copy, tagged "DROP" when `drop_tag` is set.
void report_group_text(std::string& out, const Plan& plan, const PlanGroup& group,
                       const std::string& policy_text, bool drop_tag);
void report_summary_text(std::string& out, const Plan& plan);

void report_json_open(std::string& out, const std::string& dir);
void report_json_group(std::string& out, const Plan& plan, const PlanGroup& group, bool first_group);
void report_json_close(std::string& out, const Plan& plan);
