// The text and JSON reports, byte for byte, through the program itself.
#include <gtest/gtest.h>

#include <string>

#include "tests/kit/run_program.h"
#include "tests/kit/temp_dir.h"

namespace {

// Begins with the newline that also separates the groups from the summary, so a report without
// groups still opens with an empty line.
const char* const kNoGroups =
    "\n0 duplicate groups, 0 duplicate files, 0 bytes wasted (0.00 MiB)\n";
// The digest the report must print for the 17 bytes "same content here". It has to be replaced
// whenever the text in write_three_of_four changes.
const char* const kDigest17 = "a13161d7908282b2fb10ccd10804d2ce4f2d4d7c01250648cdfbb350d2fdabcd";

std::string fmt_line(const std::string& a, const std::string& b, const std::string& c,
                     const std::string& d) {
  return a + b + c + d + "\n";
}

// a, b and c hold the same 17 bytes with the given modification times; d differs.
void write_three_of_four(const TempDir& dir, long long a, long long b, long long c) {
  // "totally different" is also 17 bytes long, so d shares its size with the other three and only
  // its content can keep it out of the group.
  set_mtime(dir.write("a", "same content here"), a);
  set_mtime(dir.write("b", "same content here"), b);
  set_mtime(dir.write("c", "same content here"), c);
  dir.write("d", "totally different");
}

TEST(TextReport, EmptyTreeAndMissingDirectoryGiveTheZeroSummary) {
  TempDir dir;
  // An empty tree, a path that does not exist and an empty argument must look the same to the
  // caller: the zero summary, silence on standard error and status 0.
  for (const std::string& target : {dir.path(), dir / "missing", std::string()}) {
    ProgramRun run = run_twinsift({target});
    EXPECT_EQ(run.out, kNoGroups);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

TEST(TextReport, GroupLinesTagsAndSummary) {
  TempDir dir;
  // b is the newest and a the oldest, while the member order is a, b, c. Keeping b therefore shows
  // that the time decided, not the position.
  write_three_of_four(dir, 1000, 3000, 2000);
  std::string group = std::string("== 3 files x 17 bytes  sha256 ") + kDigest17 + "\n";
  // The file count includes the kept copy but the waste does not: 3 files of 17 bytes waste 2 x 17
  // = 34 bytes, which rounds to 0.00 MiB.
  std::string summary = "\n1 duplicate groups, 3 duplicate files, 34 bytes wasted (0.00 MiB)\n";
  auto keep = [&](const char* policy, const char* name) {
    return fmt_line("   KEEP (", policy, "): ", dir / name);
  };
  auto other = [&](const char* tag, const char* name) {
    return fmt_line("   ", tag, " ", dir / name);
  };
  // Members of a group are equally large, so "largest" and "smallest" both fall to the first
  // member, a. "Newest" with a capital does not act as "newest" either: a is kept although b is
  // newer, and the word is printed as it was given. With --plan the other copies are tagged DROP
  // instead of "dup :".
  struct Case {
    std::vector<std::string> options;
    std::string lines;
  } cases[] = {
      {{}, keep("newest", "b") + other("dup :", "a") + other("dup :", "c")},
      {{"--keep", "oldest"}, keep("oldest", "a") + other("dup :", "b") + other("dup :", "c")},
      {{"--keep", "largest"}, keep("largest", "a") + other("dup :", "b") + other("dup :", "c")},
      {{"--keep", "smallest", "--plan"},
       keep("smallest", "a") + other("DROP", "b") + other("DROP", "c")},
      {{"--plan", "--keep", "Newest"},
       keep("Newest", "a") + other("DROP", "b") + other("DROP", "c")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {dir.path()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ProgramRun run = run_twinsift(args);
    EXPECT_EQ(run.out, group + c.lines + summary) << c.lines;
    EXPECT_EQ(run.status, 0);
  }
}

TEST(TextReport, EqualTimesKeepTheFirstMemberAndNewerWinsWhateverThePath) {
  TempDir dir;
  set_mtime(dir.write("x1", "pair"), 500);
  set_mtime(dir.write("x2", "pair"), 500);
  // The / binds tighter than +, so the newline becomes part of the joined path. It ends the match
  // there, and a longer name starting with x1 would not pass.
  EXPECT_NE(run_twinsift({dir.path()}).out.find("KEEP (newest): " + dir / "x1\n"),
            std::string::npos);
  // First the newer file is also the first by path, then the times are swapped. The kept file must
  // follow the time in both runs.
  set_mtime(dir / "x1", 900);
  set_mtime(dir / "x2", 100);
  EXPECT_NE(run_twinsift({dir.path()}).out.find("KEEP (newest): " + dir / "x1\n"),
            std::string::npos);
  set_mtime(dir / "x1", 100);
  set_mtime(dir / "x2", 900);
  EXPECT_NE(run_twinsift({dir.path()}).out.find("KEEP (newest): " + dir / "x2\n"),
            std::string::npos);
}

TEST(TextReport, MemberOrderIsTheExchangeSortsAndGroupsComeInDigestOrder) {
  // sha256("larger") = 4f62..., sha256("small") = 81db...: the three later, smaller digests
  // rotate the pair once, so s2 comes first and keeps the tie.
  TempDir dir;
  // All five times are equal, so the KEEP line shows nothing but which member comes first in its
  // group.
  for (const char* name : {"s1", "s2"}) set_mtime(dir.write(name, "small"), 100);
  for (const char* name : {"l1", "l2", "l3"}) set_mtime(dir.write(name, "larger"), 100);
  ProgramRun run = run_twinsift({dir.path()});
  // Starting from s1 s2 l1 l2 l3 and swapping whenever a later digest is smaller gives l1 s2 s1 l2
  // l3, then l1 l2 s1 s2 l3, then l1 l2 l3 s2 s1. The waste is 2 x 6 + 1 x 5 = 17 bytes.
  EXPECT_EQ(run.out,
            "== 3 files x 6 bytes  sha256 "
            "4f627c9e32f4ff3e712cf4b7d4513492db82e2a9d3bd96ece682370c32c7c8b3\n"
            "   KEEP (newest): " +
                dir / "l1\n   dup : " + dir / "l2\n   dup : " +
                dir /
                    "l3\n"
                    "== 2 files x 5 bytes  sha256 "
                    "81db8ebbbbc69c6c6ad4a6aa92b76e0c08af547da236b9e2c9dbe1d8285a8130\n"
                    "   KEEP (newest): " +
                dir / "s2\n   dup : " +
                dir /
                    "s1\n"
                    "\n2 duplicate groups, 5 duplicate files, 17 bytes wasted (0.00 MiB)\n");
}

TEST(TextReport, WastedMebibytesWithTwoDecimals) {
  // One copy is kept, so three files of 786432 bytes waste 2 x 786432 = 1572864 bytes, which is
  // 1.50 MiB.
  struct Case {
    size_t size, copies;
    const char* tail;
  } cases[] = {
      {1048576, 2, "1048576 bytes wasted (1.00 MiB)\n"},
      {786432, 3, "1572864 bytes wasted (1.50 MiB)\n"},
  };
  for (const Case& c : cases) {
    // A new directory for each case keeps the files of the case before out of the sum.
    TempDir dir;
    for (size_t i = 0; i < c.copies; ++i)
      dir.write("f" + std::to_string(i), std::string(c.size, 'm'));
    std::string out = run_twinsift({dir.path()}).out;
    EXPECT_EQ(out.substr(out.size() - std::string(c.tail).size()), c.tail);
  }
}

TEST(JsonReport, DocumentShape) {
  TempDir dir;
  // This run comes before any file is written, so it pins the document of an empty tree: an empty
  // array and zero totals.
  EXPECT_EQ(
      run_twinsift({dir.path(), "--json"}).out,
      "{\"dir\":\"" + dir.path() + "\",\"groups\":[],\"duplicate_files\":0,\"wasted_bytes\":0}\n");
  // s2 is the older of the pair, so under "oldest" it is kept and s1 dropped, against the order of
  // their names.
  set_mtime(dir.write("s1", "small"), 200);
  set_mtime(dir.write("s2", "small"), 100);
  write_three_of_four(dir, 1000, 3000, 2000);
  // The options stand on both sides of the directory. The totals cover both groups: 2 + 3 = 5
  // files and 5 + 2 x 17 = 39 bytes.
  ProgramRun run = run_twinsift({"--json", dir.path(), "--plan", "--keep", "oldest"});
  // Groups in digest order (81db... before a131...), a single comma between them.
  EXPECT_EQ(run.out, "{\"dir\":\"" + dir.path() +
                         "\",\"groups\":[{\"hash\":"
                         "\"81db8ebbbbc69c6c6ad4a6aa92b76e0c08af547da236b9e2c9dbe1d8285a8130\","
                         "\"size\":5,\"keep\":\"" +
                         dir / "s2" + "\",\"drop\":[\"" + dir / "s1" + "\"]},{\"hash\":\"" +
                         kDigest17 + "\",\"size\":17,\"keep\":\"" + dir / "a" + "\",\"drop\":[\"" +
                         dir / "b" + "\",\"" + dir / "c" +
                         "\"]}],\"duplicate_files\":5,\"wasted_bytes\":39}\n");
}

TEST(JsonReport, NamesAreEscapedAndALongEscapedPathIsNotCut) {
  TempDir dir;
  // Fifteen levels of 250 control bytes: under the system's path limit, over 22000 escaped.
  std::string deep;
  // Each control byte grows to six characters, so 15 x 250 bytes become 22500 characters, while
  // the raw path stays below 4096 bytes.
  for (int level = 0; level < 15; ++level) deep += std::string(250, '\x01') + "/";
  // The name holds a quote, a backslash, a newline and a byte that is not valid UTF-8. Being older
  // than "plain", this file lands in the drop list.
  set_mtime(dir.write(deep + "q\"\\\n\xff", "dup"), 100);
  set_mtime(dir.write("plain", "dup"), 200);
  ProgramRun run = run_twinsift({dir.path(), "--json"});
  std::string escaped_deep;
  for (char c : deep) escaped_deep += c == '/' ? std::string("/") : std::string("\\u0001");
  std::string want_path = dir.path() + "/" + escaped_deep + "q\\\"\\\\\\n\\udcff";
  EXPECT_NE(run.out.find("\"keep\":\"" + dir / "plain" + "\",\"drop\":[\"" + want_path + "\"]"),
            std::string::npos)
      << run.out.substr(0, 300);
  EXPECT_GT(run.out.size(), 22000u);
}

}  // namespace
