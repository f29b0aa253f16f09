// A fresh private directory for one test's fixture, removed with everything in it at the end.
#pragma once

#include <string>

class TempDir {
 public:
  TempDir();  // fails the test (and leaves path() empty) when no directory can be made
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes `content` to path()/relative, creating the parent directories.
  std::string write(const std::string& relative, const std::string& content) const;

 private:
  std::string path_;
};

// Removes the tree `path` one level at a time through directory handles, holding one at a time:
// a tree deeper than the longest path the system resolves is removed too.
void remove_tree_by_handles(const std::string& path);

// Sets the modification (and access) time of `path` to `seconds` since the epoch.
void set_mtime(const std::string& path, long long seconds);

// Returns once every status change of the files under `dir` lies in a second before the
// current one (within about a second): only then does a scan take their status as proof of their
// bytes, to keep their digests or to skip a confirmation.
void wait_until_settled(const std::string& dir);

// Writes `content` to the file at `path`, creating it or replacing what it held; returns the path.
std::string write_file(const std::string& path, const std::string& content);

// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::string& path);
