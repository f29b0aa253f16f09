/*
 * Parses a Markdown map into rows of allowed and forbidden dependencies, then reports where a
 * source tree disagrees with it. read_library_map runs first and fills a LibraryMap. map_problems
 * checks its rows against each other and the disk, while forbidden_includes resolves quoted
 * includes to folders and puts each pair of folders to Judge. borrowed_sources needs no map and
 * scans CMakeLists.txt files as plain text. Folders are compared as strings relative to the root,
 * with forward slashes and no closing slash, so the map has to spell them that way.
 */
#include "tests/docs/library_map.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr char kKitFolder[] = "tests/kit";

// Text of blanks alone gives an empty string; the early return keeps npos from reaching substr,
// which would throw.
std::string trim(const std::string& s) {
  const size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

// The `quoted` tokens of a cell, in order.
std::vector<std::string> backticked(const std::string& text) {
  std::vector<std::string> tokens;
  // Each round starts just past the previous closing backtick, so in "`mid`, `low`" the comma is
  // skipped and the tokens are mid and low. A backtick without a partner ends the scan, and a cell
  // with none, such as a dash, gives an empty list.
  for (size_t open = text.find('`'); open != std::string::npos; open = text.find('`', open)) {
    const size_t close = text.find('`', open + 1);
    if (close == std::string::npos) break;
    tokens.push_back(text.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return tokens;
}

// The line must start with '|', as read_library_map has checked; substr(1) would throw on an empty
// one.
std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line.substr(1));  // past the leading '|'
  for (std::string cell; std::getline(in, cell, '|');) cells.push_back(trim(cell));
  // Blanks after the closing '|' would otherwise count as a sixth cell. An empty last cell is
  // dropped the same way, so a row with nothing to list there needs a dash to keep its five.
  if (!cells.empty() && cells.back().empty()) cells.pop_back();  // after the closing '|'
  return cells;
}

bool is_separator(const std::vector<std::string>& cells) {
  return std::all_of(cells.begin(), cells.end(), [](const std::string& c) {
    return !c.empty() && c.find_first_not_of("-: ") == std::string::npos;
  });
}

// A path the text names: a file with its extension, or a folder with its closing slash.
bool names_a_path(const std::string& token) {
  // The slash test also turns away an empty token, which makes the call to back() below valid.
  if (token.find('/') == std::string::npos || token.find(' ') != std::string::npos) return false;
  if (token.back() == '/') return true;
  static const std::regex kFile(R"([A-Za-z0-9_./-]+\.(cpp|h|md|txt|py|sh|cmake))");
  return std::regex_match(token, kFile);
}

// A file directly in the root has the folder "", and low/low.h has the folder low.
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// The slash is added before comparing so that the folder low does not claim lower/x.
bool starts_with_folder(const std::string& path, const std::string& folder) {
  return path == folder || path.rfind(folder + "/", 0) == 0;
}

// The C and C++ files of the tree, relative to root, sorted; the build tree and hidden folders
// are not part of it.
std::vector<std::string> source_files(const fs::path& root) {
  std::vector<std::string> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  // An error from the iterator ends the walk, and the files found so far are still returned.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string relative = it->path().lexically_relative(root).generic_string();
    // Only a build folder directly under the root is left out; low/build is walked like any other
    // folder. Recursion has to be switched off before the loop increments the iterator, since the
    // increment is what descends.
    if (it->is_directory() && (name[0] == '.' || relative == "build")) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".c"))
      files.push_back(relative);
  }
  // Directory order is unspecified, so sorting keeps the reports the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// Decides whether one folder may include from another. It keeps a reference to the map and
// pointers to its rows, so the map must outlive it and its rows must not be added to or moved
// meanwhile.
class Judge {
 public:
  explicit Judge(const LibraryMap& map) : map_(map) {
    for (const MapRow& row : map.rows) by_folder_[row.folder] = &row;
  }

  // Empty when a file in `from` may include a header in `to`; else why not.
  std::string refusal(const std::string& from, const std::string& to) const {
    // Comes before any lookup, so a folder may use its own headers even when it has no row.
    if (to == from) return "";
    const MapRow* target = row_in(to);
    const std::string what = target ? target->name : to;
    // A benchmark may use any folder that has a row, except a program's. Files directly in bench
    // have the folder "bench", which lacks the slash, and are judged by a row like a library.
    if (from.rfind("bench/", 0) == 0) {
      if (target && !target->program) return "";
      return "a benchmark may not use " + what;
    }
    if (from.rfind("tests/", 0) == 0 && from != kKitFolder) {
      if (to == kKitFolder) return "";
      // Dropping the six characters of "tests/" leaves the path being mirrored: tests/low/sub
      // becomes low/sub, which lies in the row for low.
      const MapRow* mirrored = mirrored_row(from.substr(6));
      if (!mirrored) return "a test that mirrors no row may use only its folder and the kit";
      if (target && (target == mirrored || listed(mirrored->may_use, target->name) ||
                     listed(mirrored->tests_also, target->name)))
        return "";
      return "the tests of " + mirrored->name + " may not use " + what;
    }
    const MapRow* source = row_in(from);
    if (!source) return "the folder " + from + " has no row in the map";
    // Checked before may_use, so a name in both lists is refused, and with the stronger message.
    if (target && listed(source->never, target->name))
      return source->name + " must never use " + target->name;
    if (target && listed(source->may_use, target->name)) return "";
    return source->name + " may not use " + what;
  }

 private:
  static bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  // Matches the exact folder only: a subfolder of a row's folder is not covered by that row,
  // unlike in mirrored_row.
  const MapRow* row_in(const std::string& folder) const {
    auto it = by_folder_.find(folder);
    return it == by_folder_.end() ? nullptr : it->second;
  }

  // The row whose folder is the longest one that `path` lies in.
  const MapRow* mirrored_row(const std::string& path) const {
    const MapRow* best = nullptr;
    for (const MapRow& row : map_.rows)
      if (starts_with_folder(path, row.folder) &&
          (!best || row.folder.size() > best->folder.size()))
        best = &row;
    return best;
  }

  const LibraryMap& map_;
  std::map<std::string, const MapRow*> by_folder_;
};

}  // namespace

// Rows and paths are appended to what the map already holds, and those read before a bad row stay
// in it when the result is false.
bool read_library_map(const std::string& text, LibraryMap& map, std::string& error) {
  std::stringstream in(text);
  bool programs = false, in_table = false;
  int line_number = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    for (const std::string& token : backticked(line))
      if (names_a_path(token)) map.named_paths.push_back(token);
    // Any other second-level heading switches the flag off again, so it holds just for tables in
    // the Programs section.
    if (line.rfind("## ", 0) == 0) programs = trim(line.substr(3)) == "Programs";
    if (line.empty() || line[0] != '|') {
      in_table = false;
      continue;
    }
    const std::vector<std::string> cells = cells_of(line);
    if (!in_table) {
      // A table counts only if its first cell is Name. Until such a line is met, lines starting
      // with '|' are passed over without being checked for five cells.
      in_table = !cells.empty() && cells[0] == "Name";
      continue;
    }
    if (is_separator(cells)) continue;
    if (cells.size() != 5 || backticked(cells[0]).size() != 1 || backticked(cells[1]).size() != 1) {
      error = "line " + std::to_string(line_number) +
              ": a row needs a `name`, a `folder` and three lists of names";
      return false;
    }
    map.rows.push_back({backticked(cells[0])[0], backticked(cells[1])[0], programs,
                        backticked(cells[2]), backticked(cells[3]), backticked(cells[4])});
  }
  return true;
}

std::vector<std::string> map_problems(const LibraryMap& map, const std::string& root) {
  std::vector<std::string> problems;
  std::map<std::string, const MapRow*> by_name;
  std::set<std::string> folders;
  for (const MapRow& row : map.rows) {
    by_name[row.name] = &row;
    if (!folders.insert(row.folder).second)
      problems.push_back("the folder " + row.folder + " has two rows");
    if (!fs::is_directory(fs::path(root) / row.folder))
      problems.push_back(row.name + ": the folder " + row.folder + " does not exist");
  }
  // A second pass, because a row may name one that stands further down the table.
  for (const MapRow& row : map.rows) {
    for (const auto* names : {&row.may_use, &row.never, &row.tests_also})
      for (const std::string& name : *names)
        if (!by_name.count(name)) problems.push_back(row.name + ": `" + name + "` is no row");
    for (const std::string& name : row.may_use) {
      // The count comes first because operator[] would insert a null row for an unknown name, and
      // later lookups would then take that name for a known one.
      if (by_name.count(name) && by_name[name]->program)
        problems.push_back(row.name + " may not use the program " + name);
      if (std::find(row.never.begin(), row.never.end(), name) != row.never.end())
        problems.push_back(row.name + ": " + name + " is both allowed and forbidden");
    }
  }

  // Depth first along May use; a row met again while still on the path closes a cycle.
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  // Held in a std::function so that the lambda can call itself. Names with no row are skipped,
  // having been reported above.
  std::function<void(const MapRow&)> visit = [&](const MapRow& row) {
    state[row.name] = 1;
    path.push_back(row.name);
    for (const std::string& name : row.may_use) {
      if (!by_name.count(name)) continue;
      // A name not seen yet reads as 0 here. With low using high, and high using mid and low, the
      // path low, high, mid meets low again and gives "low -> high -> mid -> low".
      if (state[name] == 1) {
        std::string cycle;
        for (auto it = std::find(path.begin(), path.end(), name); it != path.end(); ++it)
          cycle += *it + " -> ";
        problems.push_back("a cycle: " + cycle + name);
      } else if (state[name] == 0) {
        visit(*by_name[name]);
      }
    }
    path.pop_back();
    state[row.name] = 2;
  };
  for (const MapRow& row : map.rows)
    if (state[row.name] == 0) visit(row);

  // A set names each folder once, however many sources it holds.
  std::set<std::string> unmapped;
  for (const std::string& file : source_files(root)) {
    const std::string folder = folder_of(file);
    // Test and benchmark folders need no row, since Judge has separate rules for them.
    if (!folders.count(folder) && folder.rfind("tests/", 0) != 0 && folder.rfind("bench/", 0) != 0)
      unmapped.insert(folder.empty() ? "." : folder);
  }
  for (const std::string& folder : unmapped)
    problems.push_back("the folder " + folder + " holds sources but has no row");
  for (const std::string& path : map.named_paths)
    if (!fs::exists(fs::path(root) / path))
      problems.push_back("the map names " + path + ", which does not exist");
  return problems;
}

std::vector<std::string> forbidden_includes(const LibraryMap& map, const std::string& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  const Judge judge(map);
  std::vector<std::string> found;
  for (const std::string& file : source_files(root)) {
    const std::string from = folder_of(file);
    std::ifstream in(fs::path(root) / file);
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
      ++line_number;
      std::smatch match;
      if (!std::regex_search(line, match, kInclude)) continue;
      const std::string header = match[1];
      // The including file's own folder is tried before the root, as compilers do for quoted
      // includes. Normalizing turns low/../mid/mid.h into mid/mid.h, so the folder compares equal
      // to the one in the map.
      const fs::path beside = (fs::path(from) / header).lexically_normal();
      std::string to, why;
      if (fs::is_regular_file(fs::path(root) / beside))
        to = folder_of(beside.generic_string());
      else if (fs::is_regular_file(fs::path(root) / header))
        to = folder_of(header);
      else
        why = "no file of the tree";
      if (why.empty()) why = judge.refusal(from, to);
      if (!why.empty())
        found.push_back(file + ":" + std::to_string(line_number) + ": includes \"" + header +
                        "\": " + why);
    }
  }
  return found;
}

std::vector<std::string> borrowed_sources(const std::string& root) {
  // A name is caught by its spelling: it must contain "../" or end a variable with
  // PROJECT_SOURCE_DIR} and go on to .cpp or .c. The word boundary leaves out a closing
  // parenthesis.
  static const std::regex kBorrowed(R"((\S*(\.\./|PROJECT_SOURCE_DIR\})\S*\.(cpp|c)\b))");
  std::vector<std::string> found;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string relative = it->path().lexically_relative(root).generic_string();
    if (it->is_directory() && (it->path().filename().string()[0] == '.' || relative == "build")) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->path().filename() != "CMakeLists.txt") continue;
    std::ifstream in(it->path());
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
      ++line_number;
      std::smatch match;
      if (line.find('#') == 0 || !std::regex_search(line, match, kBorrowed)) continue;
      found.push_back(relative + ":" + std::to_string(line_number) + ": " + match[1].str());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}
