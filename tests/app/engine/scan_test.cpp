/*
 * Scans small temporary trees inside the test process and checks which paths end up in the shared
 * table g_files and which of them are grouped as equal. Most tests go through scan_groups, which
 * refills the table, expects no errors and turns the index-based groups into lists of paths.
 * table_paths and the direct looks at g_files see whatever the latest scan left, so they have to
 * follow the scan they are about. The trees hold hard links, symbolic links, cycles and files that
 * cannot be read whole, since those decide which path a file is kept under.
 */
#include "app/engine/scan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/engine/groups.h"
#include "tests/kit/temp_dir.h"

namespace {

using PathGroups = std::vector<std::vector<std::string>>;

// Scans `dir` and returns the digest groups as paths, members in member order.
PathGroups scan_groups(const std::string& dir, int64_t min_size = 1) {
  std::vector<std::string> errors;
  scan(g_files, dir, min_size, errors);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  Groups groups = digest_groups(g_files, min_size);
  PathGroups out;
  for (size_t g = 0; g < groups.count(); ++g) {
    out.emplace_back();
    // The members of all groups lie in one array. Group g covers the positions from starts[g] up
    // to but not including starts[g + 1], and the values there are indexes into g_files.files.
    for (uint32_t i = groups.starts[g]; i < groups.starts[g + 1]; ++i)
      out.back().push_back(g_files.files[groups.members[i]].path);
  }
  return out;
}

std::vector<std::string> table_paths() {
  std::vector<std::string> paths;
  for (const FileEntry& entry : g_files.files) paths.push_back(entry.path);
  return paths;
}

// The target is stored as written, so a relative one is resolved from the directory holding the
// link. A failed ASSERT leaves only this helper, not the calling test.
void link_to(const std::string& target, const std::string& link) {
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
}

TEST(Scan, GroupsOnlyEqualContentOfCollidingSizes) {
  TempDir dir;
  dir.write("same1", "0123456789");
  dir.write("same2", "0123456789");
  dir.write("first_byte_differs", "X123456789");
  dir.write("last_byte_differs", "012345678X");
  dir.write("unique_size", "abc");
  dir.write(".hidden/same3", "0123456789");
  dir.write("empty1", "");
  dir.write("empty2", "");
  // The two "differs" files are also 10 bytes long, so only content tells them apart. The empty
  // files stay out because the smallest size defaults to 1.
  EXPECT_EQ(scan_groups(dir.path()),
            (PathGroups{{dir / ".hidden/same3", dir / "same1", dir / "same2"}}));
  for (const FileEntry& entry : g_files.files)
    if (entry.size == 3 || entry.size == 0) {
      // No other file has 3 bytes and the empty files are below the smallest size, so reading any
      // of them would be wasted work.
      EXPECT_EQ(entry.state, HashState::not_hashed) << entry.path;
    }

  PathGroups with_empty = scan_groups(dir.path(), 0);
  ASSERT_EQ(with_empty.size(), 2u);
  // A negative smallest size gives the same groups as 0: the 10-byte copies and the empty pair.
  EXPECT_EQ(scan_groups(dir.path(), -5), with_empty);
}

TEST(Scan, PathsAreBuiltWithOneSeparatorPerLevelAndNeverCut) {
  TempDir dir;
  // Three names of 120 characters and two separators make a relative path of 362 characters,
  // although each name is short enough for the file system.
  std::string deep =
      std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + std::string(120, 'f');
  dir.write(deep + "/x", "1");
  dir.write("y", "2");
  // The caller's trailing slash is kept and the scan adds its own, hence the double slash in the
  // expected paths.
  scan_groups(dir.path() + "/");
  EXPECT_EQ(table_paths(),
            (std::vector<std::string>{dir.path() + "//" + deep + "/x", dir.path() + "//y"}));
  scan_groups(dir.path() + "/missing");
  EXPECT_TRUE(g_files.files.empty());
}

// Files are opened relative to the scanned directory; every spelling of it must read the same
// files: trailing separators, a relative name, and a link to it.
TEST(Scan, EverySpellingOfTheDirectoryFindsTheSameGroups) {
  TempDir dir;
  dir.write("tree/a/copy", "same content");
  dir.write("tree/b/copy", "same content");
  // As long as the copies and different only in its last letter, so the groups come out right only
  // if the content of every file is really read.
  dir.write("tree/c/twin", "same contenT");
  link_to(dir / "tree", dir / "via-link");
  char saved[4096];
  // The working directory belongs to the whole process, so it is saved here and restored at the
  // end for the tests that follow.
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  // Each pair holds the root as given and the prefix its paths must carry, which is the root plus
  // one slash even if it already ends in one.
  const std::pair<std::string, std::string> roots[] = {{dir / "tree", dir / "tree/"},
                                                       {dir / "tree/", dir / "tree//"},
                                                       {"tree", "tree/"},
                                                       {"./tree/", "./tree//"},
                                                       {"via-link", "via-link/"}};
  for (const auto& [root, prefix] : roots) {
    EXPECT_EQ(scan_groups(root), (PathGroups{{prefix + "a/copy", prefix + "b/copy"}})) << root;
  }
  ASSERT_EQ(chdir(saved), 0);
}

TEST(Scan, HardLinksAndFileLinksAreOneFileKeptUnderTheBestPath) {
  TempDir dir;
  dir.write("z_original", "same bytes");
  ASSERT_EQ(link((dir / "z_original").c_str(), (dir / "m_hard").c_str()), 0);
  link_to("z_original", dir / "a_link");
  dir.write("other/copy", "same bytes");
  // a_link sorts first but is a symbolic link, so it loses to the real names. Of the two hard
  // links, m_hard sorts before z_original.
  EXPECT_EQ(scan_groups(dir.path()), (PathGroups{{dir / "m_hard", dir / "other/copy"}}));
  EXPECT_EQ(table_paths(), (std::vector<std::string>{dir / "m_hard", dir / "other/copy"}));

  // A file reached only through a link keeps the link's path.
  TempDir outside;
  outside.write("target", "same bytes");
  TempDir only_link;
  link_to(outside / "target", only_link / "l");
  only_link.write("copy", "same bytes");
  EXPECT_EQ(scan_groups(only_link.path()), (PathGroups{{only_link / "copy", only_link / "l"}}));
  // Index 1 is the link, since "copy" sorts before "l".
  EXPECT_TRUE(g_files.files[1].via_link);
}

TEST(Scan, TheKeptPathDoesNotDependOnCreationOrder) {
  // Creation order changes the listing order on most file systems.
  for (bool big_name_first : {true, false}) {
    TempDir dir;
    const char* first = big_name_first ? "zz" : "bb";
    const char* second = big_name_first ? "bb" : "zz";
    dir.write(first, "one file");
    ASSERT_EQ(link((dir / first).c_str(), (dir / second).c_str()), 0);
    // Sorts before both real names, so it would be kept if links were not ranked behind them.
    link_to(first, dir / "aa_link");
    scan_groups(dir.path());
    EXPECT_EQ(table_paths(), (std::vector<std::string>{dir / "bb"})) << big_name_first;
  }
}

TEST(Scan, DirectoriesAreListedOnceUnderTheirPathWithoutLinks) {
  TempDir dir;
  dir.write("z/f", "content");
  dir.write("z/g", "content");
  link_to("z", dir / "a_link_to_z");  // listed before z by name, yet z is the real path
  link_to("..", dir / "z/up");        // a cycle back to the top
  TempDir outside;
  outside.write("o", "content");
  link_to(outside.path(), dir / "m1");
  link_to(outside.path(), dir / "m2");
  scan_groups(dir.path());
  // The outside directory is reachable only through links, so the smaller link path m1 stands for
  // it and m2 adds nothing. The cycle adds no entry either.
  EXPECT_EQ(table_paths(), (std::vector<std::string>{dir / "m1/o", dir / "z/f", dir / "z/g"}));
}

TEST(Scan, FilesThatCannotBeReadWholeAreReportedOnceAndNeverGrouped) {
  // Both claim 0 bytes: /proc/version then delivers more, /proc/self/mem fails to read.
  TempDir dir;
  link_to("/proc/version", dir / "grows");
  link_to("/proc/self/mem", dir / "fails");
  dir.write("empty1", "");
  dir.write("empty2", "");
  std::vector<std::string> errors;
  // Called directly because scan_groups expects no errors. The smallest size is 0 so that files
  // claiming 0 bytes are not left out.
  scan(g_files, dir.path(), 0, errors);
  // The messages come in path order, not in the order the links were made.
  EXPECT_EQ(errors,
            (std::vector<std::string>{dir / "fails" + ": not hashed: Input/output error",
                                      dir / "grows" + ": not hashed: changed while it was read"}));
  Groups groups = digest_groups(g_files, 0);
  // Both failed files claim the size of the empty ones, yet the only group holds just empty1 and
  // empty2.
  ASSERT_EQ(groups.count(), 1u);
  EXPECT_EQ(std::string(g_files.files[groups.members[0]].path), dir / "empty1");
  EXPECT_EQ(groups.members.size(), 2u);
}

TEST(Scan, EachScanStartsFromAnEmptyTable) {
  TempDir first, second;
  first.write("a", "x");
  second.write("b", "y");
  scan_groups(first.path());
  scan_groups(second.path());
  EXPECT_EQ(table_paths(), (std::vector<std::string>{second / "b"}));
}

}  // namespace
