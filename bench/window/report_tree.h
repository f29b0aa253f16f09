// A tree whose scan report has about 100,000 lines and 5 MB: pairs of small files, each pair
// with its own content, in a private temporary folder that is removed with the record.
#pragma once

#include <string>

class ReportTree {
 public:
  explicit ReportTree(int pairs);  // path() is empty and error() says why on failure
  ~ReportTree();
  ReportTree(const ReportTree&) = delete;
  ReportTree& operator=(const ReportTree&) = delete;

  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  bool write_pair(int pair);
  std::string path_;
  std::string error_;
};
