// Helpers shared by the archive tests: the stand-in archiver, tree snapshots, hand-made
// containers and fake archivers.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/kit/run_program.h"

// Path of the stand-in archiver built with the tests.
std::string zolvo_bin();

// Options for run_twinsift that make the wrapper use the stand-in.
ProgramOptions with_zolvo(const std::string& cwd = "");

// Every entry under root by relative path: "d" for a directory, "f:" + content for a file,
// "l:" + target for a symbolic link. Two trees are equal byte for byte when these are equal.
std::map<std::string, std::string> tree_of(const std::string& root);

// The names in /tmp that begin with "zolvo-convert-".
std::set<std::string> convert_temp_dirs();

// The names in `dir` that begin with `prefix`.
std::set<std::string> names_with_prefix(const std::string& dir, const std::string& prefix);

// Starts argv in `cwd` with the stand-in as ZOLVO_BIN and standard output thrown away, sends it
// `signal` as soon as a name beginning with `prefix` appears in `cwd`, and returns how it ended
// (128 + the signal number when a signal ended it); -1 when no such name appeared within 30 s.
int signal_when_name_appears(const std::vector<std::string>& argv, const std::string& cwd,
                             const std::string& prefix, int signal);

// A chain of `levels` directories named `name` at `top`, made from each level's own descriptor
// (the paths may be longer than the system takes in one call), with the file "leaf" holding
// `leaf` at the bottom. False when a level cannot be made.
bool make_deep_tree(const std::string& top, int levels, const std::string& name,
                    const std::string& leaf);

// Writes an executable shell script.
void write_script(const std::string& path, const std::string& body);

// One entry as the wrapper reads it; `data` follows the path (its length need not match stored).
struct RawEntry {
  std::string path;
  uint8_t level = 0;
  uint8_t flags = 0;
  uint64_t original = 0, stored = 0, blob = 0;
  std::string data;
};

std::string raw_file_header(uint8_t version = 5);
std::string raw_entry(const RawEntry& e);  // 80-byte header, path, data
std::string raw_end_header();              // 80 zero bytes
