// Private scratch directories for the self-test and the example data.
#pragma once

#include <ctime>
#include <string>
#include <vector>

// Owns "/tmp/<prefix>NNNNNN" and the files written into it; removes them all when it goes.
class FixtureDir {
 public:
  // Creates the directory exclusively with private permissions, trying up to 100 names;
  // ok() is false (and errno EEXIST) when none could be made.
  explicit FixtureDir(const char* prefix);
  ~FixtureDir();
  FixtureDir(const FixtureDir&) = delete;
  FixtureDir& operator=(const FixtureDir&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

  // Creates path()/name with `content` and sets its access and modification times (a time of
  // -1 leaves both untouched). False with `error` ("PATH: reason") when that fails.
  bool write(const std::string& name, const std::string& content, time_t atime, time_t mtime,
             std::string& error);

 private:
  std::string path_;
  std::vector<std::string> files_;
};
