// The map of the house (docs/libraries.md) read as data, and the tree checked against it: which
// folder's files may include which headers.
#pragma once

#include <string>
#include <vector>

struct MapRow {
  std::string name;
  std::string folder;
  bool program = false;  // a row of the Programs table: nothing may use it
  std::vector<std::string> may_use;
  std::vector<std::string> never;
  std::vector<std::string> tests_also;  // what the tests mirroring the folder may use besides
};

struct LibraryMap {
  std::vector<MapRow> rows;
  std::vector<std::string> named_paths;  // every `dir/file.ext` the text names
};

// The rows of the map's Libraries and Programs tables. False with `error` when a table row does
// not have its five cells.
bool read_library_map(const std::string& text, LibraryMap& map, std::string& error);

// What is wrong with the map itself for the tree at `root`: a name that is no row, a program
// under May use, an edge both allowed and forbidden, a cycle, a folder twice or missing, a
// folder of sources without a row, a path named that does not exist. One line each.
std::vector<std::string> map_problems(const LibraryMap& map, const std::string& root);

// Every #include "..." of the tree at `root` (sources, tests and benchmarks) that the map does
// not allow, or that names no file of the tree, as "FILE:LINE: includes "HEADER": WHY".
std::vector<std::string> forbidden_includes(const LibraryMap& map, const std::string& root);

// Every source a CMakeLists.txt of the tree at `root` compiles from outside its own folder's
// subtree (through "../" or from the project's root), as "FILE:LINE: SOURCE": code is shared
// through libraries, never by path.
std::vector<std::string> borrowed_sources(const std::string& root);
