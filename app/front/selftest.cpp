/*
 * Builds throwaway directories of known files and runs the engine on them, once to check its
 * grouping and once to produce sample output. The self-test drives scan and digest_groups directly
 * on g_files, while the example goes through logic_run as a console run would. Each directory
 * belongs to a local FixtureDir, so it lasts until the function returns and is then removed.
 */
#include "app/front/selftest.h"

#include <ctime>
#include <string>

#include "app/base/fmt.h"
#include "app/engine/file_table.h"
#include "app/engine/groups.h"
#include "app/engine/scan.h"
#include "app/front/fixture_dir.h"
#include "app/front/logic.h"

namespace {

// 17 bytes, the same length as the text of unique.txt, so size alone cannot tell that file from
// the copies.
const char* const kSameContent = "same content here";

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
  // again. `from` must not be empty, or the loop would never end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

Result run_selftest() {
  Result result;
  file_table_clear(g_files);
  FixtureDir dir("twinsift-test-");
  if (!dir.ok()) {
    result.rc = 1;
    return result;
  }
  std::string error;
  time_t now = time(nullptr);
  bool written = dir.write("a.txt", kSameContent, now, now, error);
  now = time(nullptr);
  written = written && dir.write("b.txt", kSameContent, now, now - 3600, error) &&
            dir.write("c.txt", kSameContent, now, now - 3600, error) &&
            dir.write("unique.txt", "totally different", -1, -1, error);
  size_t groups_found = 0, files_found = 0;
  if (written) {
    std::vector<std::string> hash_errors;  // a file that cannot be hashed simply stays ungrouped
    scan(g_files, dir.path(), 0, hash_errors);
    Groups groups = digest_groups(g_files, 0);
    groups_found = groups.count();
    files_found = groups.members.size();
  } else {
    // Both counts are still 0 here, so the check below adds its own line and sets rc 1.
    result.errors.push_back(fmt("twinsift: selftest: cannot write %s", error.c_str()));
  }
  if (groups_found == 1 && files_found == 3) {
    result.text += "selftest OK: 1 duplicate group, 3 files, unique file excluded\n";
  } else {
    result.errors.push_back(
        fmt("selftest FAIL: groups=%zu dupfiles=%zu (want 1/3)", groups_found, files_found));
    result.rc = 1;
  }
  return result;
}

Result mock_result() {
  Result result;
  FixtureDir dir("twinsift-mock-");
  if (!dir.ok()) {
    result.rc = 1;
    return result;
  }
  std::string error;
  time_t now = time(nullptr);
  if (!dir.write("a.txt", kSameContent, now, now, error) ||
      !dir.write("b.txt", kSameContent, now, now - 3600, error)) {
    result.errors.push_back(fmt("twinsift: example: cannot write %s", error.c_str()));
    result.rc = 1;
    return result;
  }
  Result inner = logic_run({dir.path(), "--plan"}, LiveOutput::off, DigestCaching::off);
  result.text = inner.text;
  // The report names the temporary directory, which is gone once this function returns.
  replace_all(result.text, dir.path(), "example");
  result.text += "example duplicate pair, plan only, nothing deleted\n";
  result.errors = inner.errors;
  result.rc = inner.rc;
  return result;
}
