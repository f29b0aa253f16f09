// twinsift's groups against an independent reference (Python's hashlib) on generated trees.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace {

const std::string kReference =
    std::string(TWINSIFT_SOURCE_DIR) + "/tests/app/engine/data/reference_groups.py";

// Runs twinsift and the reference as the same unprivileged user; both views must agree.
void expect_same_groups(const TempDir& tree, const TempDir& out,
                        const std::vector<std::string>& options) {
  ProgramOptions nobody;
  nobody.as_nobody = true;
  std::vector<std::string> args = {tree.path(), "--json", "--min-size", "0"};
  args.insert(args.end(), options.begin(), options.end());
  ProgramRun run = run_twinsift(args, nobody);
  ASSERT_EQ(run.status, 0) << run.err;
  std::string json = out.write("report.json", run.out);
  std::string err = out.write("stderr.txt", run.err);
  chmod(out.path().c_str(), 0755);
  ProgramRun reference = run_program({"python3", kReference, tree.path(), json, err}, nobody);
  ASSERT_EQ(reference.status, 0) << reference.err;
  size_t split = reference.out.find("---\n");
  ASSERT_NE(split, std::string::npos);
  EXPECT_EQ(reference.out.substr(split + 4), reference.out.substr(0, split));
  EXPECT_GT(split, 200u) << reference.out;  // a few groups, not an empty answer
  // One line per private file, and one for the directory the unprivileged run cannot list.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 3) << run.err;
  EXPECT_NE(run.err.find(tree / "closed_dir: not scanned: Permission denied\n"), std::string::npos)
      << run.err;
}

TEST(CrossCheck, GroupsMatchAnIndependentReference) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run both sides as nobody";
  TempDir tree, out;
  chmod(tree.path().c_str(), 0755);
  const std::string same = "the same content, once more";
  for (const char* name :
       {"plain", "with blank", "q\"uote", "back\\slash", "new\nline", "ctl\x01\x7f",
        "latin\xe9\xff", "caf\xc3\xa9", ".hidden/inside", "sub/deeper/plain"})
    tree.write(name, same);
  tree.write("first_differs", "X" + same.substr(1));
  tree.write("last_differs", same.substr(0, same.size() - 1) + "X");
  tree.write("empty1", "");
  tree.write(".empty2", "");
  std::string big(3 * 1048576, 'b');
  tree.write("big1", big);
  tree.write("big2", big);
  big.back() = 'c';
  tree.write("big3", big);
  tree.write("unique", "no other file has this size at all");
  ASSERT_EQ(link((tree / "plain").c_str(), (tree / "sub/hard").c_str()), 0);
  ASSERT_EQ(symlink("plain", (tree / "file_link").c_str()), 0);
  ASSERT_EQ(symlink("sub", (tree / "dir_link").c_str()), 0);
  ASSERT_EQ(symlink("../..", (tree / "sub/deeper/cycle").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (tree / "dangling").c_str()), 0);
  // Unreadable for the unprivileged run: two private copies, one readable copy of the same.
  for (const char* name : {"private1", "private2"})
    chmod(tree.write(name, "kept private").c_str(), 0600);
  tree.write("public", "kept private");
  tree.write("closed_dir/hidden_copy", same);
  chmod((tree / "closed_dir").c_str(), 0700);
  expect_same_groups(tree, out, {});
  expect_same_groups(tree, out, {"--keep", "oldest"});
}

}  // namespace
