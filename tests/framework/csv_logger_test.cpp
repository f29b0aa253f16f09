/*
 * Drives OvCsvLogger through open, log and close on real files and reads the files back to see
 * what reached the disk. open writes the header or accepts a matching one, log adds a stamped
 * line, and close adds a shutdown line. After a failed open or a close, the logger must report
 * closed and hold a null file. Some tests change process-wide state, such as the time zone or the
 * file size limit, and restore it before they go on.
 */
#include "framework/csv_logger.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kit/file_mode.h"
#include "tests/kit/planted.h"
#include "tests/kit/temp_dir.h"

namespace {

// The order counts: values given to log are matched to these names by position, and a file with
// the two swapped is refused.
const std::vector<std::string> kColumns = {"root_fs_free_bytes", "root_fs_used_bytes"};
const std::string kHeader = "timestamp,app,event,root_fs_free_bytes,root_fs_used_bytes";

// getline drops the line end and yields no extra empty line after the last one, so "a\nb" and
// "a\nb\n" both give two lines. Tests that care about the final line end compare the raw text
// instead.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Uses the format expected of the logger's stamps. Its fixed width of 20 characters, largest unit
// first, makes string order the same as time order.
std::string utc_now() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Lowers the file size limit of this process for one scope, with SIGXFSZ ignored so a write
// past it fails with EFBIG instead of killing the test: a full disk that works even as root.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit drops, so no write can meet the limit with the default
  // action still in force. Only the soft limit changes; the hard limit stays, which lets the
  // destructor raise the soft one again without privileges.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Undone in reverse order, so SIGXFSZ stays ignored until the old limit is back.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

TEST(CsvLogger, NewFileGetsExactlyOneHeaderLine) {
  TempDir dir;
  const std::string path = dir / "run.csv";
  OvCsvLogger logger;
  std::string error;
  ASSERT_TRUE(logger.open(path, "twinsift", kColumns, error)) << error;
  // header() gives the text without a line end; the file has it with one.
  EXPECT_EQ(logger.header(), kHeader);
  EXPECT_FALSE(logger.closed);
  EXPECT_EQ(read_file(path), kHeader + "\n");
}

TEST(CsvLogger, AcceptedExistingFiles) {
  struct Case {
    const char* name;
    std::string before;
    std::string after_open;  // the file once opened, before any event
  };
  const Case cases[] = {
      {"empty file is new", "", kHeader + "\n"},
      {"same header", kHeader + "\n", kHeader + "\n"},
      {"earlier events kept", kHeader + "\nx,y,sample,1,2\n", kHeader + "\nx,y,sample,1,2\n"},
      {"header with carriage return", kHeader + "\r\n", kHeader + "\r\n"},
      // Without the added line end the first event would be glued onto the header, and the
      // next run would refuse the file as foreign.
      {"header without line end", kHeader, kHeader + "\n"},
      {"last event cut short", kHeader + "\nx,y,sam", kHeader + "\nx,y,sam\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.write("run.csv", c.before);
    OvCsvLogger logger;
    std::string error;
    // The header names no application, so a log whose earlier rows came from another one is
    // accepted.
    ASSERT_TRUE(logger.open(path, "other-app", kColumns, error)) << error;
    EXPECT_EQ(read_file(path), c.after_open);
    ASSERT_TRUE(logger.log({"1", "2"}, "sample"));
    // Read while the logger is still open, so the event must have reached the file without waiting
    // for close.
    std::vector<std::string> lines = lines_of(read_file(path));
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex(".*Z,other-app,sample,1,2")))
        << lines.back();
  }
}

TEST(CsvLogger, ForeignHeadersAreRefusedAndTheFileLeftUnchanged) {
  struct Case {
    const char* name;
    std::string contents;
    std::string first_line;  // as quoted in the message
  };
  // The whole first line has to match, in order. In the "empty first line" case the right header
  // stands on line two and does not help, and the message quotes an empty string.
  const Case cases[] = {
      {"one more column", kHeader + ",extra\nx\n", kHeader + ",extra"},
      {"columns swapped", "timestamp,app,event,root_fs_used_bytes,root_fs_free_bytes\n",
       "timestamp,app,event,root_fs_used_bytes,root_fs_free_bytes"},
      {"empty first line", "\n" + kHeader + "\n", ""},
      {"not a log at all", "precious data", "precious data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.write("run.csv", c.contents);
    OvCsvLogger logger;
    std::string error;
    EXPECT_FALSE(logger.open(path, "twinsift", kColumns, error));
    EXPECT_EQ(error, "logging file " + path + " exists with different header '" + c.first_line +
                         "', expected '" + kHeader + "'; refusing to append/truncate");
    EXPECT_TRUE(logger.closed);
    EXPECT_EQ(logger.file, nullptr);
    // Neither log nor close may touch the file after a refused open; close in particular must not
    // add a shutdown line to it.
    EXPECT_FALSE(logger.log({"1", "2"}, "sample"));
    logger.close();
    EXPECT_EQ(read_file(path), c.contents);
  }
}

TEST(CsvLogger, EventLinesHaveUtcTimeAndOneFieldPerColumn) {
  // A local time zone far from UTC shows a timestamp taken in local time.
  const char* old_tz = std::getenv("TZ");
  // Copied because the setenv below may invalidate the text that getenv returned. Afterwards
  // old_tz serves only to tell a variable that was set from one that was not.
  const std::string saved_tz = old_tz ? old_tz : "";
  // POSIX counts offsets westward, so "JST-9" is nine hours ahead of UTC. A local timestamp would
  // fall well outside the before..after window, which gmtime_r keeps in UTC.
  setenv("TZ", "JST-9", 1);
  tzset();

  TempDir dir;
  const std::string path = dir / "run.csv";
  OvCsvLogger logger;
  std::string error;
  ASSERT_TRUE(logger.open(path, "twinsift", kColumns, error)) << error;
  const std::string before = utc_now();
  EXPECT_TRUE(logger.log({"10", "20"}, "sample"));
  // Missing values become empty fields and surplus ones are dropped, so the field count stays that
  // of the header. With two columns, {} ends in ",,", {"1", "2", "3"} in "1,2" and {"only"} in
  // "only,".
  EXPECT_TRUE(logger.log({}, "sample"));
  EXPECT_TRUE(logger.log({"1", "2", "3"}, "sample"));
  EXPECT_TRUE(logger.log({"only"}, "sample"));
  const std::string after = utc_now();

  if (old_tz)
    setenv("TZ", saved_tz.c_str(), 1);
  else
    unsetenv("TZ");
  // tzset makes the C library take up the restored zone, so later tests do not run in the changed
  // one.
  tzset();

  const std::vector<std::string> lines = lines_of(read_file(path));
  // The header and four events; there is no shutdown line yet because the logger is still open.
  ASSERT_EQ(lines.size(), 5u);
  const std::string tails[] = {",twinsift,sample,10,20", ",twinsift,sample,,",
                               ",twinsift,sample,1,2", ",twinsift,sample,only,"};
  for (size_t i = 0; i < 4; ++i) {
    const std::string& line = lines[i + 1];
    ASSERT_GE(line.size(), 20u);
    const std::string stamp = line.substr(0, 20);
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << line;
    // Equality is allowed at both ends, as stamps have whole seconds and the test may finish
    // within one.
    EXPECT_TRUE(before <= stamp && stamp <= after)
        << stamp << " not in " << before << ".." << after;
    EXPECT_EQ(line.substr(20), tails[i]);
  }
}

TEST(CsvLogger, EveryCloseAfterTheFirstWritesNothing) {
  TempDir dir;
  const std::string path = dir / "run.csv";
  {
    OvCsvLogger logger;
    std::string error;
    ASSERT_TRUE(logger.open(path, "twinsift", kColumns, error)) << error;
    EXPECT_TRUE(logger.close());
    EXPECT_TRUE(logger.closed);
    EXPECT_EQ(logger.file, nullptr);
    EXPECT_TRUE(logger.close());
    EXPECT_FALSE(logger.log({"1", "2"}, "sample"));
  }  // the destructor closes once more
  std::vector<std::string> lines = lines_of(read_file(path));
  // The header and a single shutdown line, although close ran twice and the destructor followed.
  // The shutdown line keeps one empty field for each column.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(".*Z,twinsift,shutdown,,"))) << lines[1];
}

TEST(CsvLogger, DestructorAndReopenWriteTheShutdownLine) {
  TempDir dir;
  const std::string first = dir / "first.csv";
  const std::string second = dir / "second.csv";
  std::string error;
  {
    OvCsvLogger logger;
    ASSERT_TRUE(logger.open(first, "twinsift", kColumns, error)) << error;
    // Opening a second path while the first is open must finish the first log with its shutdown
    // line. The second log gets its own from the destructor.
    ASSERT_TRUE(logger.open(second, "twinsift", kColumns, error)) << error;
  }
  for (const std::string& path : {first, second}) {
    std::vector<std::string> lines = lines_of(read_file(path));
    ASSERT_EQ(lines.size(), 2u) << path;
    EXPECT_NE(lines[1].find(",shutdown,"), std::string::npos) << path;
  }
}

TEST(CsvLogger, CreatesMissingDirectoriesWithOrdinaryModes) {
  TempDir dir;
  const std::string path = dir / "logs/2024/run.csv";
  OvCsvLogger logger;
  std::string error;
  {
    // A umask would clear bits from the modes open asks for, so the exact values can be compared
    // only without one. The scope ends right after open.
    NoUmask exact_modes;
    ASSERT_TRUE(logger.open(path, "twinsift", kColumns, error)) << error;
  }
  EXPECT_EQ(permission_bits(dir / "logs"), 0755);
  EXPECT_EQ(permission_bits(dir / "logs/2024"), 0755);
  EXPECT_EQ(permission_bits(path), 0644);
  EXPECT_EQ(read_file(path), kHeader + "\n");
}

TEST(CsvLogger, OpenFailuresCarryTheSystemReason) {
  TempDir dir;
  const std::string blocker = dir.write("plain-file", "x");
  OvCsvLogger logger;
  std::string error;
  EXPECT_FALSE(logger.open(blocker + "/run.csv", "twinsift", kColumns, error));
  EXPECT_EQ(error, "cannot open logging file " + blocker + "/run.csv: Not a directory");
  // The same logger is used again after a failure, and its new message must replace the old one
  // rather than be appended to it.
  EXPECT_FALSE(logger.open(dir.path(), "twinsift", kColumns, error));
  EXPECT_EQ(error, "cannot open logging file " + dir.path() + ": Is a directory");
  EXPECT_TRUE(logger.closed);
}

// What another user planted where the log goes is refused and left as it was, without a wait
// on a FIFO and without anything created through a dangling link.
TEST(CsvLogger, OnlyARegularFileOfOurOwnIsOpened) {
  TempDir dir;
  std::vector<PlantedTarget> targets = plant_targets(dir);
  // Giving a file to another user needs root, so this target is added only then. Its header is the
  // right one, which leaves the owner as the ground for refusal.
  if (running_as_root()) {
    const std::string theirs = dir.write("theirs.csv", kHeader + "\n");
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    targets.push_back({"another user's log", theirs, "Owned by another user"});
  }
  // Taken after the last target is planted, so the comparison at the end covers that one too.
  const std::string before = tree_snapshot(dir.path());
  for (const PlantedTarget& target : targets) {
    SCOPED_TRACE(target.label);
    OvCsvLogger logger;
    std::string error;
    EXPECT_FALSE(logger.open(target.path, "twinsift", kColumns, error));
    EXPECT_EQ(error, "cannot open logging file " + target.path + ": " + target.reason);
    EXPECT_TRUE(logger.closed);
  }
  EXPECT_EQ(tree_snapshot(dir.path()), before);
}

// A log that cannot start leaves nothing it made: not the file, not its new directories.
TEST(CsvLogger, AHeaderThatCannotBeWrittenFailsTheOpenAndLeavesNothing) {
  TempDir dir;
  const std::string path = dir / "logs/2024/run.csv";
  const std::string before = tree_snapshot(dir.path());
  OvCsvLogger logger;
  std::string error;
  {
    // The header is 57 characters long, so at most its first ten, "timestamp,", fit under this
    // limit.
    FileSizeLimit full(10);
    EXPECT_FALSE(logger.open(path, "twinsift", kColumns, error));
  }
  EXPECT_EQ(error, "cannot write logging file " + path + ": File too large");
  EXPECT_TRUE(logger.closed);
  EXPECT_EQ(logger.file, nullptr);
  // Covers the file as well as both new directories, logs and logs/2024.
  EXPECT_EQ(tree_snapshot(dir.path()), before);

  // An existing empty log is kept, and left empty rather than with a partial header that a
  // later run would refuse.
  const std::string empty = dir.write("empty.csv", "");
  {
    FileSizeLimit full(10);
    EXPECT_FALSE(logger.open(empty, "twinsift", kColumns, error));
  }
  EXPECT_EQ(read_file(empty), "");
  // With the limit lifted, the same file must be accepted as new and get its complete header.
  ASSERT_TRUE(logger.open(empty, "twinsift", kColumns, error)) << error;
  EXPECT_EQ(read_file(empty), kHeader + "\n");
}

// A full disk may take part of a line; the log keeps whole lines only, and takes lines again
// once there is room.
TEST(CsvLogger, ALineCutShortIsTakenBack) {
  TempDir dir;
  const std::string path = dir / "run.csv";
  OvCsvLogger logger;
  std::string error;
  ASSERT_TRUE(logger.open(path, "twinsift", kColumns, error)) << error;
  {
    // That is 57 + 1 + 12 = 70 bytes: the header line and then twelve characters, such as
    // "2024-05-01T1", of the next line.
    FileSizeLimit full(kHeader.size() + 1 + 12);  // room for the start of a timestamp
    // Cleared first, so the EFBIG checked below has to come from this log call and survive the
    // removal of the partial line.
    errno = 0;
    EXPECT_FALSE(logger.log({"1", "2"}, "sample"));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(read_file(path), kHeader + "\n");
    // The shutdown line does not fit either, so close reports failure, yet it still has to release
    // the file.
    EXPECT_FALSE(logger.close());
  }
  EXPECT_TRUE(logger.closed);
  EXPECT_EQ(logger.file, nullptr);
  EXPECT_EQ(read_file(path), kHeader + "\n");

  ASSERT_TRUE(logger.open(path, "twinsift", kColumns, error)) << error;
  EXPECT_TRUE(logger.log({"1", "2"}, "sample"));
  EXPECT_TRUE(logger.close());
  const std::vector<std::string> lines = lines_of(read_file(path));
  // The header, the new sample and the shutdown line; the attempts made under the limit left
  // nothing behind.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], kHeader);
}

}  // namespace
