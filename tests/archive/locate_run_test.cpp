/*
 * Builds small directory trees, asks the wrapper to pick an archiver or run a program in them, and
 * compares the returned path or status and the exact stderr text. Lookups that depend on the
 * surroundings run inside a SearchScope, which changes the process-wide working directory,
 * ZOLVO_BIN and PATH and puts them back when it ends. A TempDir has to be declared before the
 * scope that enters it, so that the process has left the directory by the time the TempDir is
 * destroyed. Expected messages depend on the user: root can give files away and so tests foreign
 * ownership, while other users can only test loose write permissions.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "archive/locate_run.h"
#include "tests/kit/archive_fixture.h"
#include "tests/kit/temp_dir.h"

using namespace zolvowrap;

namespace {

// Runs a test body inside `dir` with ZOLVO_BIN and PATH as given, restoring all three after.
class SearchScope {
 public:
  // A nullopt argument removes the variable, whereas an empty string sets it to nothing, and the
  // tests need both. The old working directory is read in the initializer, before the body moves
  // to `dir`.
  SearchScope(const std::string& dir, std::optional<std::string> zolvo_bin,
              std::optional<std::string> path)
      : cwd_(std::filesystem::current_path()) {
    save("ZOLVO_BIN", zolvo_bin);
    save("PATH", path);
    std::filesystem::current_path(dir);
  }
  // Scopes may nest: locals are destroyed in reverse order, so an inner scope first restores what
  // the outer one had set, and the outer one then restores the original values.
  ~SearchScope() {
    std::filesystem::current_path(cwd_);
    for (auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  // The old value is copied into a string before setenv or unsetenv runs, because the pointer from
  // getenv may no longer be valid once the environment changes.
  void save(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  std::filesystem::path cwd_;
  // Name and earlier value; nullopt records that the variable was unset, so the destructor unsets
  // it again instead of leaving it empty.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::string executable(const TempDir& t, const std::string& rel) {
  std::string path = t.write(rel, "#!/bin/sh\n");
  // An explicit chmod makes the mode exactly 0755 whatever the umask is, so these files carry no
  // group or other write bit that would get them skipped.
  chmod(path.c_str(), 0755);
  return path;
}

}  // namespace

// Every candidate but p1/zolvo exists at the start, and the preferred one is taken away step by
// step, so each lookup shows which source comes next.
TEST(FindZolvo, SearchOrderIsEnvThenLocalNamesThenPath) {
  TempDir t;
  std::string env_bin = executable(t, "env/zolvo");
  executable(t, "zolvo-bin");
  executable(t, "zolvo");
  std::string path_bin = executable(t, "p2/zolvo");
  // The double colon makes an empty PATH entry, which a shell would read as the working directory.
  std::string path = t / "p1" + "::" + t / "p2";
  {
    SearchScope s(t.path(), env_bin, path);
    EXPECT_EQ(find_zolvo(), env_bin);
  }
  {
    SearchScope s(t.path(), "", path);  // empty ZOLVO_BIN is ignored
    EXPECT_EQ(find_zolvo(), "./zolvo-bin");
  }
  std::filesystem::remove(t / "zolvo-bin");
  {
    SearchScope s(t.path(), std::nullopt, path);
    EXPECT_EQ(find_zolvo(), "./zolvo");
  }
  std::filesystem::remove(t / "zolvo");
  {
    SearchScope s(t.path(), std::nullopt, path);  // p1 has none, the empty entry is skipped
    EXPECT_EQ(find_zolvo(), path_bin);
  }
  // Added last, yet found before p2/zolvo, so the order of PATH entries decides.
  std::string first = executable(t, "p1/zolvo");
  {
    SearchScope s(t.path(), std::nullopt, path);
    EXPECT_EQ(find_zolvo(), first);
  }
  {
    // With no variable set and no local file left, the result is an empty string.
    SearchScope s(t.path(), std::nullopt, std::nullopt);
    EXPECT_EQ(find_zolvo(), "");
  }
}

TEST(FindZolvo, SkipsNonExecutableFilesAndDirectories) {
  TempDir t;
  std::string plain = t.write("plain/zolvo", "not executable");
  std::filesystem::create_directories(t / "dir/zolvo");  // passes an execute-access check
  std::filesystem::create_directories(t / "cwd/zolvo-bin");
  std::string good = executable(t, "good/zolvo");
  // Each source offers something unusable first: ZOLVO_BIN a file without execute permission, the
  // working directory a directory named zolvo-bin, and PATH one of each. Only the third PATH entry
  // holds a program.
  SearchScope s(t / "cwd", plain, t / "dir" + ":" + t / "plain" + ":" + t / "good");
  EXPECT_EQ(find_zolvo(), good);
  SearchScope none(t / "cwd", t / "dir/zolvo", t / "dir");
  EXPECT_EQ(find_zolvo(), "");
}

TEST(FindZolvo, LocalArchiverSomeoneElseCouldChangeIsPassedOverWithOneLine) {
  const char* by_owner = "owned by another user";
  const char* by_mode = "writable by group or others";
  struct {
    const char* name;
    mode_t mode;
    bool others_own;
    bool link;
    const char* why;
  } cases[] = {
      {"zolvo-bin", 0775, false, false, by_mode},
      {"zolvo", 0757, false, false, by_mode},
      {"zolvo", 0755, true, false, by_owner},
      {"zolvo", 0755, true, true, by_owner},  // someone else's link to our own program
      {"zolvo-bin", 0700, false, false, nullptr},
  };
  for (const auto& c : cases) {
    if (c.others_own && geteuid() != 0) continue;  // only root can give a file away
    TempDir t;
    std::string path_bin = executable(t, "p/zolvo");
    // In the link case the program gets another name and stays ours, so that only the link
    // standing at the searched name has a foreign owner.
    std::string local = executable(t, c.link ? "real-zolvo" : c.name);
    chmod(local.c_str(), c.mode);
    std::string entry = t / c.name;
    if (c.link) {
      ASSERT_EQ(symlink("real-zolvo", entry.c_str()), 0);
    }
    if (c.others_own) {
      // lchown changes the link itself; chown would follow it and give away the program behind it.
      ASSERT_EQ(lchown(entry.c_str(), 65534, 65534), 0);
    }
    SearchScope s(t.path(), std::nullopt, t / "p");
    testing::internal::CaptureStderr();
    std::string found = find_zolvo();
    std::string err = testing::internal::GetCapturedStderr();
    std::string local_name = "./" + std::string(c.name);
    // A refused local file does not end the search: the copy in p, reached through PATH, is
    // returned instead.
    EXPECT_EQ(found, c.why ? path_bin : local_name) << c.name << " " << c.mode;
    EXPECT_EQ(err, c.why ? "zolvo-wrap: skipping " + local_name + ": " + c.why + "\n" : "");
  }
}

// A program that another user could have put there (as root: one they own; otherwise one
// anybody may write) is passed over with one line wherever the search meets it: in the working
// directory, through a relative ZOLVO_BIN or PATH entry, or in a directory others can write.
TEST(FindZolvo, EveryCandidateOthersCouldPlantIsPassedOverOnce) {
  // As root the planted file is both foreign and writable by all, and the expected line names the
  // owner, so ownership is reported ahead of the mode.
  const bool root = geteuid() == 0;
  const std::string why = root ? "owned by another user" : "writable by group or others";
  struct Case {
    const char* label;
    const char* zolvo_bin;  // relative to the working directory; "" for the planted file's path
    const char* path_first;
    const char* planted;  // where the planted program lies, relative to the working directory
    const char* named;    // how the skipping line names it; null: by its whole path
  };
  const Case cases[] = {
      {"'.' in PATH", nullptr, ".", "zolvo", "./zolvo"},
      {"relative PATH entry", nullptr, "bin", "bin/zolvo", "bin/zolvo"},
      {"relative ZOLVO_BIN", "zolvo", nullptr, "zolvo", "zolvo"},
      {"ZOLVO_BIN in a directory others can write", "", nullptr, "open/zolvo", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir t;
    const std::string trusted = executable(t, "p/zolvo");
    const std::string planted = executable(t, c.planted);
    ASSERT_EQ(chmod(planted.c_str(), 0777), 0);
    if (root) {
      ASSERT_EQ(chown(planted.c_str(), 65534, 65534), 0);
    }
    // Only the last case creates "open", so chmod must succeed there and fail in the others;
    // comparing the two booleans checks both at once.
    ASSERT_EQ(chmod((t / "open").c_str(), 01777) == 0, std::string(c.planted) == "open/zolvo");
    std::optional<std::string> zolvo_bin;
    // A null field leaves ZOLVO_BIN unset, "" stands for the absolute path known only at run time,
    // and other text is used as it is.
    if (c.zolvo_bin) zolvo_bin = *c.zolvo_bin ? std::string(c.zolvo_bin) : planted;
    const std::string path = (c.path_first ? std::string(c.path_first) + ":" : "") + t / "p";
    SearchScope s(t.path(), zolvo_bin, path);
    testing::internal::CaptureStderr();
    const std::string found = find_zolvo();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(found, trusted);
    const std::string named = c.named ? c.named : planted;
    // Exact equality also rules out a second line. With ZOLVO_BIN set to "zolvo", the same file is
    // also the local candidate ./zolvo, yet it is named once, as first met.
    EXPECT_EQ(err, "zolvo-wrap: skipping " + named + ": " + why + "\n");
  }
}

// The tools the wrapper runs by name are found by the same rule, and their own lookups see no
// relative PATH entry: a "tar" or "gzip" planted in the working directory never runs.
TEST(RunArgv, ToolsPlantedInTheWorkingDirectoryNeverRun) {
  const bool root = geteuid() == 0;
  TempDir t;
  for (const char* tool : {"tar", "gzip"}) {
    const std::string planted = t / tool;
    write_script(planted, "touch " + t / "planted-ran" + "\n");
    ASSERT_EQ(chmod(planted.c_str(), 0777), 0);
    if (root) {
      ASSERT_EQ(chown(planted.c_str(), 65534, 65534), 0);
    }
  }
  const char* system_path = std::getenv("PATH");
  // For a system PATH of /usr/bin:/bin this gives ".::/usr/bin:/bin", with both the dot and the
  // empty entry ahead of the real directories.
  SearchScope s(t.path(), std::nullopt, std::string(".::") + (system_path ? system_path : ""));
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_argv({"tar", "--version"}), 0);
  // Here gzip is looked up by the shell and not by the wrapper, so only the PATH handed to the
  // child can keep the planted one from running. The shell writes that PATH to "seen".
  EXPECT_EQ(run_argv({"sh", "-c", "echo x | gzip -c > /dev/null && echo \"$PATH\" > seen"}), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(std::filesystem::exists(t / "planted-ran"));
  // Only tar gets a line: no sh was planted, and the shell's own search for gzip never meets the
  // planted file.
  EXPECT_EQ(err, "zolvo-wrap: skipping ./tar: " +
                     std::string(root ? "owned by another user" : "writable by group or others") +
                     "\n");
  EXPECT_EQ(read_file(t / "seen"), std::string(system_path ? system_path : "") + "\n");
}

TEST(NeedZolvo, MissingArchiverPrintsWhereToGetTheStandIn) {
  TempDir t;
  SearchScope s(t.path(), std::nullopt, t.path());
  std::string out = "unchanged";
  testing::internal::CaptureStderr();
  EXPECT_EQ(need_zolvo(out), 2);
  std::string err = testing::internal::GetCapturedStderr();
  // The output argument is cleared on failure, so a caller cannot go on with an old path.
  EXPECT_EQ(out, "");
  EXPECT_EQ(err,
            "zolvo-wrap: no zolvo binary found (set ZOLVO_BIN, put zolvo-bin\n"
            "  beside the app, or install zolvo on PATH).\n"
            "  Source: tools/zolvo/ in the twinsift source tree (the stand-in archiver)\n"
            "  Release: built with twinsift; see README.md, \"The stand-in archiver zolvo\"\n"
            "  Runtime needs liblz.so.1 (Debian/Ubuntu: liblz1 package).\n");
}

TEST(RunArgv, PassesTheChildsStatusOn) {
  EXPECT_EQ(run_argv({}), 2);
  EXPECT_EQ(run_argv({"true"}), 0);
  EXPECT_EQ(run_argv({"sh", "-c", "exit 7"}), 7);
  testing::internal::CaptureStderr();
  // Death by a signal becomes 128 plus its number, here 137, as shells report it.
  EXPECT_EQ(run_argv({"sh", "-c", "kill -9 $$"}), 128 + 9);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zolvo-wrap: sh was killed by signal 9 (Killed)\n");
  TempDir t;
  EXPECT_EQ(run_argv_in(t.path(), {"sh", "-c", "pwd > here"}), 0);
  // The path is made canonical because pwd may print the real directory where the temporary path
  // leads through a link.
  EXPECT_EQ(read_file(t / "here"), std::filesystem::canonical(t.path()).string() + "\n");
}

TEST(RunArgv, ArgumentsReachTheChildUnchanged) {
  TempDir t;
  std::string odd = "a b;$(touch " + t / "pwned" + ")*";
  // The second "sh" fills $0, so the odd text arrives as $1. It has a space, a semicolon, a
  // command substitution and a star, which would show if the arguments were joined into one
  // command line.
  EXPECT_EQ(run_argv({"sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh", odd, t / "arg"}), 0);
  EXPECT_EQ(read_file(t / "arg"), odd);
  EXPECT_FALSE(std::filesystem::exists(t / "pwned"));
}

TEST(RunArgv, UnstartableChildIsForkErrorWithTwo) {
  testing::internal::CaptureStderr();
  // A program that cannot be started gives 2, the same status as an empty argument list.
  EXPECT_EQ(run_argv({"/nonexistent/program"}), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "fork: No such file or directory\n");
}

TEST(PathHelpers, BaseNameAndEndsWith) {
  EXPECT_EQ(base_name("a/b/c.tar"), "c.tar");
  EXPECT_EQ(base_name("c.tar"), "c.tar");
  EXPECT_EQ(base_name("dir/"), "");
  EXPECT_EQ(base_name("/x"), "x");
  struct {
    const char* s;
    const char* suffix;
    bool expected;
  } cases[] = {
      {"x.tar.gz", ".gz", true}, {"gz", ".gz", false},    {"x.GZ", ".gz", false}, {"", "", true},
      {".gz", ".gz", true},      {"a.tgz", ".gz", false},
  };
  // The cases include a suffix longer than the text, which must give false, an empty suffix on
  // empty text, and a difference in letter case, which counts as no match.
  for (const auto& c : cases) EXPECT_EQ(ends_with(c.s, c.suffix), c.expected) << c.s;
}
