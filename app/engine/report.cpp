/*
 * Appends the text and JSON reports to a string the caller owns. A report is made by its open
 * call, then one call per group, then the summary or close call; the JSON is well formed only in
 * that order. File names go through the NameFormat passed in, while the text around them is
 * written here.
 */
#include "app/engine/report.h"

#include <cstring>

#include "app/base/fmt.h"

namespace {

// An upper bound on the report's length, escapes aside.
size_t report_size_hint(const Plan& plan, const std::string& policy_text, bool with_deletions) {
  constexpr size_t kGroupLine = 160;  // header with two 20-digit numbers and the digest
  constexpr size_t kMemberLine = 16;  // tag, quotes, separators and the line end
  constexpr size_t kSummary = 200;
  size_t paths = 0;
  for (const PlanFile& file : plan.files) paths += std::strlen(file.entry->path);
  size_t per_copy = with_deletions ? 2 : 1;  // "deleted PATH" repeats each copy's path
  // One group of three 10-byte paths under newest gives 200 + 166 + 30 + 48 = 444 bytes; with
  // deletions the last two count twice, 522. The survivor's path is doubled too, which only
  // loosens the bound.
  return kSummary + plan.groups.size() * (kGroupLine + policy_text.size()) +
         per_copy * (paths + plan.files.size() * kMemberLine);
}

}  // namespace

void append_name_bytes(std::string& out, std::string_view name) { out += name; }

void report_group_text(std::string& out, const Plan& plan, const PlanGroup& group,
                       const std::string& policy_text, bool drop_tag, NameFormat name) {
  const PlanFile* files = plan.files.data() + group.first;
  out += fmt("== %zu files x %lld bytes  sha256 %s\n", static_cast<size_t>(group.count),
             static_cast<long long>(group.size), digest_hex(group.digest).c_str());
  out += "   KEEP (";
  out += policy_text;
  out += "): ";
  name(out, files[0].entry->path);
  out += '\n';
  const char* tag = drop_tag ? "   DROP " : "   dup : ";
  for (uint32_t i = 1; i < group.count; ++i) {
    out += tag;
    name(out, files[i].entry->path);
    out += '\n';
  }
}

void report_summary_text(std::string& out, const Plan& plan) {
  out += fmt("\n%zu duplicate groups, %zu duplicate files, %zu bytes wasted (%.2f MiB)\n",
             plan.groups.size(), static_cast<size_t>(plan.duplicate_files),
             static_cast<size_t>(plan.wasted_bytes),
             static_cast<double>(plan.wasted_bytes) / 1048576.0);
}

void report_text_open(std::string& out, const Plan& plan, const std::string& policy_text,
                      bool with_deletions) {
  out.reserve(out.size() + report_size_hint(plan, policy_text, with_deletions));
}

void report_json_open(std::string& out, const Plan& plan, const std::string& dir, NameFormat name) {
  // The JSON names no policy and holds no deletion lines, hence the empty text and false.
  out.reserve(out.size() + report_size_hint(plan, "", false));
  out += "{\"dir\":";
  // Nothing here adds quotes, so name must write a whole JSON string, quotes and escapes included.
  name(out, dir);
  out += ",\"groups\":[";
}

void report_json_group(std::string& out, const Plan& plan, const PlanGroup& group, bool first_group,
                       NameFormat name) {
  const PlanFile* files = plan.files.data() + group.first;
  // The comma goes before each group but the first, so none is left hanging before the closing
  // bracket.
  out += first_group ? "{\"hash\":\"" : ",{\"hash\":\"";
  out += digest_hex(group.digest);
  out += fmt("\",\"size\":%lld,\"keep\":", static_cast<long long>(group.size));
  name(out, files[0].entry->path);
  out += ",\"drop\":[";
  for (uint32_t i = 1; i < group.count; ++i) {
    // The first copy has i = 1, so commas fall only between copies; a group without copies gives
    // an empty array.
    if (i > 1) out += ',';
    name(out, files[i].entry->path);
  }
  out += "]}";
}

void report_json_close(std::string& out, const Plan& plan) {
  out += fmt("],\"duplicate_files\":%zu,\"wasted_bytes\":%zu}\n",
             static_cast<size_t>(plan.duplicate_files), static_cast<size_t>(plan.wasted_bytes));
}
