// The map of the house against the tree: the real map and tree agree, and a small tree shows each
// rule refusing what it should and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/docs/library_map.h"
#include "tests/kit/temp_dir.h"

namespace {

// Two lines long, which the line number expected for a bad row depends on. The first opens a table
// for the reader and the second is skipped as a separator.
const char kHeader[] =
    "| Name | Folder | May use | Must never use | Its tests may also use |\n"
    "|---|---|---|---|---|\n";

// Three layers, the kit and a program; `extra_rows` go into the Libraries table.
std::string small_map(const std::string& extra_rows = "", const std::string& low_uses = "—",
                      const std::string& mid_never = "—") {
  // A dash holds no backticks and so reads as an empty list, while a value passed in must carry
  // its own. Each extra row has to end in a newline, because the blank line after it is what
  // closes the table. The path in the Layers line exists in the small tree, so it adds no problem
  // of its own.
  return std::string("# Map\n\n## Libraries\n\n") + kHeader + "| `low` | `low` | " + low_uses +
         " | `high` | — |\n" + "| `mid` | `mid` | `low` | " + mid_never + " | `high` |\n" +
         "| `high` | `high` | `mid`, `low` | — | — |\n" +
         "| `kit` | `tests/kit` | `low` | — | — |\n" + extra_rows +
         "\nLayers: `low/low.h` at the bottom.\n\n## Programs\n\n" + kHeader +
         "| `tool` | `tools/tool` | `high` | — | — |\n";
}

// The headers of every row, one test folder's own header and one benchmark's.
void write_small_tree(const TempDir& tree) {
  // Every folder with a row in small_map gets a header so that map_problems finds it on disk. The
  // last two folders have no row and show that tests and benchmarks need none. None of these
  // headers includes anything, so they add nothing to the refusals.
  for (const char* header : {"low/low.h", "mid/mid.h", "high/high.h", "tests/kit/kit.h",
                             "tools/tool/tool.h", "tests/high/local.h", "bench/b/b.h"})
    tree.write(header, "#pragma once\n");
}

LibraryMap read_map(const std::string& text) {
  LibraryMap map;
  std::string error;
  // A failed read is recorded but does not stop the test, which goes on with the rows read so far.
  EXPECT_TRUE(read_library_map(text, map, error)) << error;
  return map;
}

TEST(LibraryMap, TheTreeKeepsToItsMap) {
  const std::string root = TWINSIFT_SOURCE_DIR;
  const LibraryMap map = read_map(read_file(root + "/docs/libraries.md"));
  // Stops the test early when the tables were not recognized, instead of comparing the tree with a
  // nearly empty map.
  ASSERT_GT(map.rows.size(), 10u);
  // Joined into one string so that a failure prints each problem on its own line.
  auto lines = [](const std::vector<std::string>& all) {
    std::string text;
    for (const std::string& line : all) text += "\n  " + line;
    return text;
  };
  EXPECT_EQ(lines(map_problems(map, root)), "");
  EXPECT_EQ(lines(forbidden_includes(map, root)), "");
  EXPECT_EQ(lines(borrowed_sources(root)), "");
}

TEST(LibraryMap, EachRuleRefusesWhatItForbidsAndNothingElse) {
  struct {
    const char* file;
    const char* header;
    const char* why;  // empty: allowed
  } cases[] = {
      {"high/high.cpp", "low/low.h", ""},
      {"low/low.cpp", "low.h", ""},  // beside the including file
      {"mid/mid.cpp", "high/high.h", "mid may not use high"},
      {"low/low_up.cpp", "high/high.h", "low must never use high"},
      {"low/gone.cpp", "low/gone.h", "no file of the tree"},
      {"tests/mid/mid_test.cpp", "high/high.h", ""},  // the tests' own widening
      {"tests/low/kit_test.cpp", "tests/kit/kit.h", ""},
      {"tests/low/low_test.cpp", "mid/mid.h", "the tests of low may not use mid"},
      {"tests/low/other_test.cpp", "tests/high/local.h", "the tests of low may not use tests/high"},
      {"tests/other/x_test.cpp", "low/low.h",
       "a test that mirrors no row may use only its folder and the kit"},
      {"bench/b/b.cpp", "high/high.h", ""},
      {"bench/b/kit.cpp", "tests/kit/kit.h", ""},
      {"bench/b/tool.cpp", "tools/tool/tool.h", "a benchmark may not use tool"},
      {"bench/b/test.cpp", "tests/high/local.h", "a benchmark may not use tests/high"},
      {"tools/tool/main.cpp", "high/high.h", ""},
  };
  TempDir tree;
  write_small_tree(tree);
  // low must never use high, so this file would show up in the result if angle brackets were
  // matched.
  tree.write("low/angle.cpp", "#include <high/high.h>\n");  // only quoted includes are the tree's
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    tree.write(c.file, std::string("// ") + c.file + "\n#include \"" + c.header + "\"\n");
    if (*c.why)
      expected.push_back(std::string(c.file) + ":2: includes \"" + c.header + "\": " + c.why);
  }
  // The result comes in file order. Each file has one include, and sorting the whole messages
  // gives that same order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(forbidden_includes(read_map(small_map()), tree.path()), expected);
}

TEST(LibraryMap, SourcesCompiledFromAnotherFolderAreNamed) {
  TempDir tree;
  tree.write("tests/low/CMakeLists.txt",
             "# ../kept.cpp in a comment is no source\n"
             "add_executable(low_tests low_test.cpp sub/more_test.cpp)\n"
             "add_executable(borrowing low_test.cpp ../high/local.cpp\n"
             "  ${PROJECT_SOURCE_DIR}/tests/kit/kit.c)\n");
  EXPECT_EQ(borrowed_sources(tree.path()),
            (std::vector<std::string>{
                "tests/low/CMakeLists.txt:3: ../high/local.cpp",
                "tests/low/CMakeLists.txt:4: ${PROJECT_SOURCE_DIR}/tests/kit/kit.c"}));
}

// Problems are compared in order, so the cases depend on the sequence of checks in map_problems:
// rows against the disk, then names, cycles, folders without a row and named paths. In the cycle
// case the search starts at low, the first row. It reaches high, whose list has mid before low, so
// the longer cycle is reported first.
TEST(LibraryMap, AMapThatContradictsItselfOrTheTreeIsRefused) {
  struct {
    const char* name;
    std::string map;
    const char* extra_file;  // written besides the small tree; empty: none
    std::vector<std::string> problems;
  } cases[] = {
      {"consistent", small_map(), "", {}},
      {"unknown name", small_map("", "`nowhere`"), "", {"low: `nowhere` is no row"}},
      {"allowed and forbidden",
       small_map("", "—", "`low`"),
       "",
       {"mid: low is both allowed and forbidden"}},
      {"cycle",
       small_map("", "`high`"),
       "",
       {"low: high is both allowed and forbidden", "a cycle: low -> high -> mid -> low",
        "a cycle: low -> high -> low"}},
      {"program used",
       small_map("| `top` | `top` | `tool` | — | — |\n"),
       "top/top.h",
       {"top may not use the program tool"}},
      {"folder missing",
       small_map("| `gone` | `gone` | — | — | — |\n"),
       "",
       {"gone: the folder gone does not exist"}},
      {"folder without a row",
       small_map(),
       "extra/extra.cpp",
       {"the folder extra holds sources but has no row"}},
      {"path named that is not there",
       small_map("") + "The entry is `low/main.cpp`; its tests live in `tests/low/`.\n",
       "",
       {"the map names low/main.cpp, which does not exist",
        "the map names tests/low/, which does not exist"}},
  };
  for (const auto& c : cases) {
    // A new tree for each case keeps one case's extra file from giving the next an unmapped
    // folder. The file can be empty, since only its folder and extension matter here.
    TempDir tree;
    write_small_tree(tree);
    if (*c.extra_file) tree.write(c.extra_file, "");
    EXPECT_EQ(map_problems(read_map(c.map), tree.path()), c.problems) << c.name;
  }

  LibraryMap map;
  std::string error;
  EXPECT_FALSE(read_library_map(std::string(kHeader) + "| `low` | `low` | — |\n", map, error));
  EXPECT_EQ(error, "line 3: a row needs a `name`, a `folder` and three lists of names");
}

}  // namespace
