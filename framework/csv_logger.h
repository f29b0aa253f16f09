// The framework's time-series log: a CSV file of one header line and one line per event.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Appends to an existing file only when its first line is exactly this run's header, so one
// file never mixes column layouts. Lines: "%Y-%m-%dT%H:%M:%SZ" UTC timestamp, app, event, then
// one field per column; nothing is quoted. No locking of its own: callers serialise use.
struct OvCsvLogger {
  std::FILE* file = nullptr;         // null while closed; unbuffered
  std::string app;                   // written in every event line
  std::vector<std::string> columns;  // fixed at open
  bool closed = true;

  OvCsvLogger() = default;
  ~OvCsvLogger() { close(); }
  OvCsvLogger(const OvCsvLogger&) = delete;
  OvCsvLogger& operator=(const OvCsvLogger&) = delete;

  // Creates missing parent directories (0755) and the file (0644, exclusively), both before the
  // umask, and writes the header when the file is new or empty. The name is never followed when
  // it is a link, and only a regular file of our own is opened. False with `error` set when the
  // file starts with another header (the file is left untouched), is refused or cannot be
  // opened (the reason named), or the header cannot be written; a file or directory this call
  // created is then removed again. A logger that is still open is closed first.
  bool open(const std::string& path, const std::string& app_name,
            const std::vector<std::string>& column_names, std::string& error);

  // Writes one event line with one write. `values` fill the columns in order; missing ones are
  // empty, extra ones are dropped. False when the log is closed, or with errno set when the line
  // did not reach the file (disk full, for instance); a line cut short is taken back, so the
  // file holds whole lines only.
  bool log(const std::vector<std::string>& values, const char* event);

  // "timestamp,app,event" followed by "," and each column name; no line end.
  std::string header() const;

  // Writes the "shutdown" line and closes the file; does nothing once closed, so any number of
  // exit paths may call it and the log still ends with one "shutdown" line. False when the
  // line or the close failed, with errno set.
  bool close();

 private:
  bool write_line(const std::string& text);
};
