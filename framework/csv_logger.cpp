#include "framework/csv_logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "framework/make_parents.h"

namespace {

// An existing header check reads this much of the first line, so a huge foreign file does not
// end up whole in the refusal message.
constexpr int kFirstLineBuffer = 4096;

std::string strip_line_end(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

bool ends_with_newline(std::FILE* in) {
  return std::fseek(in, -1, SEEK_END) == 0 && std::fgetc(in) == '\n';
}

}  // namespace

std::string OvCsvLogger::header() const {
  std::string text = "timestamp,app,event";
  for (const std::string& column : columns) text += "," + column;
  return text;
}

bool OvCsvLogger::open(const std::string& path, const std::string& app_name,
                       const std::vector<std::string>& column_names, std::string& error) {
  close();
  app = app_name;
  columns = column_names;
  ov_make_parent_dirs(path);

  const std::string expected = header();
  bool header_present = false;
  // A last line without its newline (a run cut short, a hand-made header) would otherwise
  // swallow the first appended event line.
  bool needs_line_end = false;
  if (std::FILE* in = std::fopen(path.c_str(), "r")) {
    char buffer[kFirstLineBuffer];
    if (std::fgets(buffer, sizeof buffer, in)) {
      std::string first = strip_line_end(buffer);
      if (first != expected) {
        error = "logging file " + path + " exists with different header '" + first +
                "', expected '" + expected + "'; refusing to append/truncate";
        std::fclose(in);
        return false;
      }
      header_present = true;
      needs_line_end = !ends_with_newline(in);
    }
    std::fclose(in);
  }

  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) file = fdopen(fd, "a");
  if (!file) {
    error = "cannot open logging file " + path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  closed = false;

  std::string start = header_present ? (needs_line_end ? "\n" : "") : expected + "\n";
  struct stat before {};
  fstat(fd, &before);
  if (!start.empty() && !write_and_flush(start)) {
    error = "cannot write logging file " + path + ": " + std::strerror(errno);
    // A partial header would make every later run refuse the file as a foreign log.
    int cut = ftruncate(fd, before.st_size);
    (void)cut;  // best effort: the open has failed either way
    std::fclose(file);
    file = nullptr;
    closed = true;
    return false;
  }
  return true;
}

bool OvCsvLogger::log(const std::vector<std::string>& values, const char* event) {
  if (!file) return false;
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);

  // One buffered write per line, so a failing disk cuts at most this line short.
  std::string line = std::string(stamp) + "," + app + "," + event;
  for (size_t i = 0; i < columns.size(); ++i) {
    line += ',';
    if (i < values.size()) line += values[i];
  }
  line += '\n';
  return write_and_flush(line);
}

bool OvCsvLogger::close() {
  if (!file || closed) return true;
  bool ok = log({}, "shutdown");
  if (std::fclose(file) != 0) ok = false;
  file = nullptr;
  closed = true;
  return ok;
}

bool OvCsvLogger::write_and_flush(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}
