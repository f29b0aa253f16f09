#include "framework/csv_logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "fileio/make_parents.h"
#include "fileio/output_target.h"
#include "fileio/write_all.h"

namespace {

// An existing header check reads this much of the first line, so a huge foreign file does not
// end up whole in the refusal message.
constexpr size_t kFirstLineBuffer = 4095;

std::string strip_line_end(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

// The first line of the file (with its line end), at most kFirstLineBuffer bytes; empty for an
// empty file.
std::string first_line(int fd) {
  char buffer[kFirstLineBuffer];
  ssize_t got = pread(fd, buffer, sizeof buffer, 0);
  if (got <= 0) return "";
  std::string text(buffer, size_t(got));
  size_t newline = text.find('\n');
  return newline == std::string::npos ? text : text.substr(0, newline + 1);
}

bool ends_with_newline(int fd, off_t size) {
  char last = 0;
  return size == 0 || (pread(fd, &last, 1, size - 1) == 1 && last == '\n');
}

// Opens an existing log or creates a new one, never through a link and never anything but a
// regular file of our own: the name may sit in a directory that others can write to. -1 with
// `why` set otherwise; `created` tells whether this call made the file.
int open_log_file(const std::string& path, bool& created, std::string& why) {
  created = false;
  struct stat st {};
  int fd = -1;
  if (lstat(path.c_str(), &st) == 0) {
    // Looked at first, so that a FIFO or a device is not even opened.
    if (const char* not_regular = ov_not_regular_reason(st.st_mode)) {
      why = not_regular;
      return -1;
    }
    fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } else if (errno == ENOENT) {
    fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    created = fd >= 0;
  }
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  // What was opened may have been swapped in after the look: decide on the open file itself.
  const char* refused = nullptr;
  if (fstat(fd, &st) != 0)
    refused = std::strerror(errno);
  else if (const char* not_regular = ov_not_regular_reason(st.st_mode))
    refused = not_regular;
  else if (st.st_uid != geteuid())
    refused = "Owned by another user";
  if (refused) {
    why = refused;
    ::close(fd);
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Removes the file this run created, but only while the name still leads to that file.
void remove_created(const std::string& path, int fd) {
  struct stat ours {
  }, named{};
  if (fstat(fd, &ours) == 0 && lstat(path.c_str(), &named) == 0 && ours.st_dev == named.st_dev &&
      ours.st_ino == named.st_ino)
    unlink(path.c_str());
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
  const std::vector<std::string> made = ov_make_parent_dirs(path);

  bool created = false;
  std::string why;
  const int fd = open_log_file(path, created, why);
  if (fd < 0) {
    error = "cannot open logging file " + path + ": " + why;
    ov_remove_made_dirs(made);
    return false;
  }
  const std::string expected = header();
  const std::string first = first_line(fd);
  if (!first.empty() && strip_line_end(first) != expected) {
    error = "logging file " + path + " exists with different header '" + strip_line_end(first) +
            "', expected '" + expected + "'; refusing to append/truncate";
    ::close(fd);
    return false;
  }
  // A last line without its newline (a run cut short, a hand-made header) would otherwise
  // swallow the first appended event line.
  struct stat before {};
  fstat(fd, &before);
  std::string start =
      first.empty() ? expected + "\n" : (ends_with_newline(fd, before.st_size) ? "" : "\n");
  // Unbuffered: each line is one write, so a failed one can be taken back whole.
  file = fdopen(fd, "a");
  if (file) setvbuf(file, nullptr, _IONBF, 0);
  if (!file || (!start.empty() && !write_line(start))) {
    error = "cannot write logging file " + path + ": " + std::strerror(errno);
    if (created) remove_created(path, fd);
    if (file)
      std::fclose(file);
    else
      ::close(fd);
    file = nullptr;
    if (created) ov_remove_made_dirs(made);
    return false;
  }
  closed = false;
  return true;
}

bool OvCsvLogger::log(const std::vector<std::string>& values, const char* event) {
  if (!file) return false;
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);

  std::string line = std::string(stamp) + "," + app + "," + event;
  for (size_t i = 0; i < columns.size(); ++i) {
    line += ',';
    if (i < values.size()) line += values[i];
  }
  line += '\n';
  return write_line(line);
}

bool OvCsvLogger::close() {
  if (!file || closed) return true;
  bool ok = log({}, "shutdown");
  int saved_errno = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  file = nullptr;
  closed = true;
  errno = saved_errno;
  return ok;
}

bool OvCsvLogger::write_line(const std::string& text) {
  const int fd = fileno(file);
  struct stat before {};
  const bool sized = fstat(fd, &before) == 0;
  if (ov_write_all(fd, text.data(), text.size())) return true;
  // A full disk can cut the line short: cut it off again, so the log holds whole lines only.
  const int write_errno = errno;
  if (sized) {
    int cut = ftruncate(fd, before.st_size);
    (void)cut;  // the write has failed either way
  }
  errno = write_errno;
  return false;
}
