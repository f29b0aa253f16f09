// The `--zolvo` commands end to end, against the stand-in archiver and against fake archivers
// that record what they were asked to do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "tests/kit/archive_fixture.h"
#include "tests/kit/planted.h"
#include "tests/kit/temp_dir.h"

namespace {

const char kUsage[] =
    "usage: --zolvo create <src> <archive.zolvo> [level 0-9] [ecc 0-7]\n"
    "       --zolvo list <archive.zolvo>\n"
    "       --zolvo extract <archive.zolvo> <destdir>\n"
    "       --zolvo test <archive.zolvo>\n"
    "       --zolvo ratio <archive.zolvo>\n"
    "       --zolvo convert <in> <out>   (.tar/.tar.gz/.tgz/.zip/.gz <-> .zolvo)\n";

void make_sample_tree(const TempDir& t) {
  t.write("src/notes.txt", std::string(5000, 'n'));
  t.write("src/sub/data.bin", "\x01\x02\x03");
  t.write("src/sub/empty", "");
}

// A fake archiver that appends its arguments, one a line, to `log` and then runs `then`.
std::string recording_archiver(const TempDir& t, const std::string& then = "exit 0") {
  std::string bin = t / "fake-zolvo";
  // The loop reads the arguments without shifting them, so `then` can still use "$7" and the like.
  // The log is appended to, so a second run in the same directory adds to it instead of starting
  // afresh.
  write_script(bin,
               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + t / "log" + "'\n" + then);
  return bin;
}

}  // namespace

// Covers a missing or unknown command word and counts both too low and too high, such as test with
// two archives or create with one word after the ecc. Each gives the whole usage text, byte for
// byte, and 2.
TEST(Dispatch, WrongCommandsOrCountsPrintUsage) {
  std::vector<std::vector<std::string>> cases = {
      {"--zolvo"},
      {"--zolvo", "unpack", "a.zolvo"},
      {"--zolvo", "list"},
      {"--zolvo", "test", "a", "b"},
      {"--zolvo", "ratio"},
      {"--zolvo", "extract", "a.zolvo"},
      {"--zolvo", "convert", "a", "b", "c"},
      {"--zolvo", "create", "src"},
      {"--zolvo", "create", "src", "a.zolvo", "6", "4", "x"},
  };
  for (const auto& args : cases) {
    ProgramRun r = run_twinsift(args, with_zolvo());
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_EQ(r.err, kUsage);
    EXPECT_EQ(r.out, "");
  }
}

TEST(Create, BadLevelOrEccIsRejectedBeforeTheSourceIsLookedAt) {
  // A value must be a single digit in range: "10" and "44" are too long, the empty string is no
  // digit, and in {"6", "8"} the level is fine but the ecc is above 7. As the source does not
  // exist either, getting this message shows that the numbers are checked first.
  for (std::vector<std::string> extra :
       {std::vector<std::string>{"10"}, {"a"}, {"6", "8"}, {""}, {"5", "44"}}) {
    std::vector<std::string> args = {"--zolvo", "create", "/no/such/source", "a.zolvo"};
    args.insert(args.end(), extra.begin(), extra.end());
    ProgramRun r = run_twinsift(args, with_zolvo());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zolvo-wrap: level must be 0-9, ecc 0-7\n");
  }
  // With no numbers given the defaults apply, so the same missing source is now what gets
  // reported.
  ProgramRun r = run_twinsift({"--zolvo", "create", "/no/such/source", "a.zolvo"}, with_zolvo());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "zolvo-wrap: create source /no/such/source does not exist\n");
}

TEST(Create, RunsTheArchiverWithDefaultLevelAndEccThenChecksTheMagic) {
  TempDir t;
  make_sample_tree(t);
  ProgramOptions o = with_zolvo(t.path());
  // In the call -c -6 -e 4 -y src out.zolvo the archive is the seventh argument, hence "$7". The
  // script writes four letters, one byte of value 5 and 11 zero bytes, 4 + 1 + 11 = 16, which is
  // the size in the message below.
  o.env["ZOLVO_BIN"] =
      recording_archiver(t, "printf 'ZOLV\\005' > \"$7\"; head -c 11 /dev/zero >> \"$7\"");
  ProgramRun r = run_twinsift({"--zolvo", "create", "src", "out.zolvo"}, o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(t / "log"), "-c\n-6\n-e\n4\n-y\nsrc\nout.zolvo\n");
  // Only the first line is compared, with its newline. Without a newline, npos + 1 wraps to 0, the
  // substring is empty and the check fails.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
            "created out.zolvo (16 bytes) from src (level 6, ecc 4)\n");

  o.env["ZOLVO_BIN"] = recording_archiver(t, "echo garbage > \"$7\"");
  // The archiver reports success here but writes no magic, so the 3 comes from the wrapper's own
  // check of the file.
  r = run_twinsift({"--zolvo", "create", "src", "bad.zolvo", "0", "0"}, o);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "zolvo-wrap: bad.zolvo lacks ZOLV v5 magic after create\n");

  o.env["ZOLVO_BIN"] = recording_archiver(t, "exit 5");
  // An archiver that fails has its status handed on unchanged, and no "created" line is printed.
  r = run_twinsift({"--zolvo", "create", "src", "x.zolvo"}, o);
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.out, "");
}

// The archive's name taken by anything but a regular file is refused before the archiver runs:
// a link another user planted is not followed (nor replaced), a FIFO not opened.
TEST(Create, AnArchiveNameThatIsNotARegularFileIsRefused) {
  TempDir t;
  make_sample_tree(t);
  const std::vector<PlantedTarget> targets = plant_targets(t);
  ProgramOptions o = with_zolvo(t.path());
  o.env["ZOLVO_BIN"] = recording_archiver(t);
  // Taken after the fake archiver is written, so the script itself does not count as a change.
  const std::string before = tree_snapshot(t.path());
  for (const PlantedTarget& target : targets) {
    ProgramRun r = run_twinsift({"--zolvo", "create", "src", target.path}, o);
    EXPECT_EQ(r.status, 2) << target.label;
    EXPECT_EQ(r.err, "zolvo-wrap: cannot write " + target.path + ": " + target.reason + "\n");
  }
  EXPECT_EQ(tree_snapshot(t.path()), before);  // the archiver never ran: no log of its call
}

TEST(Commands, MissingArchiverIsTheNotFoundMessageWithTwo) {
  TempDir t;
  make_sample_tree(t);
  ProgramOptions o;
  o.cwd = t.path();
  o.env["ZOLVO_BIN"] = std::nullopt;
  // This directory is never made, so the search through PATH has nowhere to find an archiver.
  o.env["PATH"] = t / "nothing-here";
  for (std::vector<std::string> args : {std::vector<std::string>{"list", "a.zolvo"},
                                        {"test", "a.zolvo"},
                                        {"extract", "a.zolvo", "dest"},
                                        {"create", "src", "a.zolvo"}}) {
    // From here on args[1] is the command word, which the failure text below shows.
    args.insert(args.begin(), "--zolvo");
    ProgramRun r = run_twinsift(args, o);
    EXPECT_EQ(r.status, 2) << args[1];
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(r.err.rfind("zolvo-wrap: no zolvo binary found", 0), 0u) << r.err;
  }
}

TEST(Commands, ArchiverNamedBareInZolvoBinIsTheOneInTheWorkingDirectory) {
  TempDir t;
  recording_archiver(t);
  std::filesystem::create_directories(t / "imp");
  // The impostor has the same name and comes first in PATH. If the bare name were looked up there,
  // the run would print "impostor" and end with 9.
  write_script(t / "imp/fake-zolvo", "echo impostor; exit 9");
  ProgramOptions o = with_zolvo(t.path());
  o.env["ZOLVO_BIN"] = "fake-zolvo";
  o.env["PATH"] = t / "imp" + ":/usr/bin:/bin";
  ProgramRun r = run_twinsift({"--zolvo", "test", "a.zolvo"}, o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "test OK: a.zolvo\n");
  // The log is written only by the script in the working directory, so it proves which one ran and
  // that test becomes -t.
  EXPECT_EQ(read_file(t / "log"), "-t\na.zolvo\n");
}

// The attack as it comes: another user's ./zolvo in the working directory, reached through "."
// in PATH or a bare ZOLVO_BIN. It is named as passed over and never runs.
TEST(Commands, APlantedArchiverNeverRuns) {
  // Only root can give the script to another uid, so under any other user the case cannot be set
  // up.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant a file of another user";
  struct Case {
    const char* label;
    std::optional<std::string> zolvo_bin;
    std::string path_first;
  };
  const Case cases[] = {{"'.' in PATH", std::nullopt, ".:"}, {"bare ZOLVO_BIN", "zolvo", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir t;
    make_sample_tree(t);
    // The script's sole effect is this marker file, so its absence at the end shows that the
    // script did not run.
    write_script(t / "zolvo", "touch " + t / "planted-ran");
    ASSERT_EQ(chown((t / "zolvo").c_str(), 65534, 65534), 0);
    ProgramOptions o;
    o.cwd = t.path();
    o.env["ZOLVO_BIN"] = c.zolvo_bin;
    // The search goes on after the skipped file, and the message expected below holds only where
    // /usr/bin and /bin have no zolvo of their own.
    o.env["PATH"] = c.path_first + t / "nothing-here" + ":/usr/bin:/bin";
    ProgramRun r = run_twinsift({"--zolvo", "test", "a.zolvo"}, o);
    EXPECT_EQ(r.status, 2);
    // The skipped file is named as it was reached: joined to the "." entry of PATH, or just as
    // ZOLVO_BIN gave it.
    const std::string named = c.zolvo_bin ? "zolvo" : "./zolvo";
    EXPECT_EQ(r.err.rfind("zolvo-wrap: skipping " + named +
                              ": owned by another user\n"
                              "zolvo-wrap: no zolvo binary found",
                          0),
              0u)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(t / "planted-ran"));
  }
}

TEST(Commands, ArchiverThatCannotStartIsForkError) {
  TempDir t;
  // The literal is split because a hex escape takes in every hex digit that follows: in one piece,
  // the E of ELF would become part of \x7f.
  std::string bin = t.write("zolvo",
                            "\x7f"
                            "ELF but not really");
  // The file must be executable, or exec would fail with a permission error before it looked at
  // the format.
  std::filesystem::permissions(bin, std::filesystem::perms::owner_all);
  ProgramOptions o = with_zolvo(t.path());
  o.env["ZOLVO_BIN"] = bin;
  ProgramRun r = run_twinsift({"--zolvo", "list", "a.zolvo"}, o);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "fork: Exec format error\n");
}

TEST(Commands, CreateListTestExtractAndRatioWithTheStandIn) {
  TempDir t;
  make_sample_tree(t);
  ProgramOptions o = with_zolvo(t.path());

  ProgramRun created = run_twinsift({"--zolvo", "create", "src", "a.zolvo", "9", "2"}, o);
  ASSERT_EQ(created.status, 0) << created.err;
  // The real size on disk is the reference for both the "created" line here and the ratio report
  // at the end.
  long long size = static_cast<long long>(std::filesystem::file_size(t / "a.zolvo"));
  EXPECT_EQ(created.out.rfind("created a.zolvo (" + std::to_string(size) +
                                  " bytes) from src (level 9, ecc 2)\npath ",
                              0),
            0u)
      << created.out;
  EXPECT_NE(created.out.find("5 entries (3 files)\n"), std::string::npos) << created.out;
  EXPECT_NE(created.out.find("BCH parity overhead: "), std::string::npos);

  ProgramRun listed = run_twinsift({"--zolvo", "list", "a.zolvo"}, o);
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.out.find("src/sub/data.bin"), std::string::npos) << listed.out;

  ProgramRun tested = run_twinsift({"--zolvo", "test", "a.zolvo"}, o);
  EXPECT_EQ(tested.status, 0);
  // Only the end is compared, since the archiver's own report may come before the wrapper's line.
  EXPECT_TRUE(tested.out.ends_with("test OK: a.zolvo\n")) << tested.out;

  ProgramRun extracted = run_twinsift({"--zolvo", "extract", "a.zolvo", "fresh"}, o);
  EXPECT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_EQ(extracted.out, "extracted a.zolvo -> fresh\n");
  // The archive keeps the source's name as its top directory, so the copy lies in fresh/src and
  // not in fresh itself.
  EXPECT_EQ(tree_of(t / "fresh/src"), tree_of(t / "src"));

  ProgramRun ratio = run_twinsift({"--zolvo", "ratio", "a.zolvo"}, o);
  EXPECT_EQ(ratio.status, 0);
  EXPECT_NE(ratio.out.find("archive file " + std::to_string(size) + " bytes\n"), std::string::npos);
}

// The source, a file inside it, the archive and the destination all begin with a dash, and most of
// them hold a space as well. A name passed on bare could be read as an option such as -a, and an
// unquoted one would fall apart at the space.
TEST(Commands, PathsThatBeginWithADashAreNotTakenForOptions) {
  TempDir t;
  t.write("-my src/f 1", "one");
  t.write("-my src/-f2", "two");
  ProgramOptions o = with_zolvo(t.path());
  ProgramRun created = run_twinsift({"--zolvo", "create", "-my src", "-a b.zolvo"}, o);
  ASSERT_EQ(created.status, 0) << created.err;
  EXPECT_EQ(created.out.rfind("created -a b.zolvo (", 0), 0u) << created.out;
  ProgramRun listed = run_twinsift({"--zolvo", "list", "-a b.zolvo"}, o);
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("-my src/-f2"), std::string::npos) << listed.out;
  ProgramRun tested = run_twinsift({"--zolvo", "test", "-a b.zolvo"}, o);
  EXPECT_EQ(tested.status, 0) << tested.err;
  EXPECT_TRUE(tested.out.ends_with("test OK: -a b.zolvo\n")) << tested.out;
  ProgramRun extracted = run_twinsift({"--zolvo", "extract", "-a b.zolvo", "-out"}, o);
  EXPECT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_EQ(extracted.out, "extracted -a b.zolvo -> -out\n");
  EXPECT_EQ(tree_of(t / "-out/-my src"), tree_of(t / "-my src"));
}

TEST(Commands, FailingArchiverResultIsPassedOnWithoutOkLine) {
  TempDir t;
  // The first five bytes are the right magic, so looking at those alone cannot tell this file from
  // a real archive; the failure has to come from reading further.
  t.write("broken.zolvo", "ZOLV\x05 not really an archive");
  ProgramOptions o = with_zolvo(t.path());
  ProgramRun tested = run_twinsift({"--zolvo", "test", "broken.zolvo"}, o);
  EXPECT_NE(tested.status, 0);
  EXPECT_EQ(tested.out.find("test OK"), std::string::npos);
  ProgramRun extracted = run_twinsift({"--zolvo", "extract", "broken.zolvo", "d"}, o);
  EXPECT_NE(extracted.status, 0);
  EXPECT_EQ(extracted.out.find("extracted"), std::string::npos);
}

TEST(Commands, ExtractCreatesOneDirectoryLevelAndPassesTheVector) {
  TempDir t;
  ProgramOptions o = with_zolvo(t.path());
  o.env["ZOLVO_BIN"] = recording_archiver(t);
  // The fake archiver only logs its call, so newdir can have come from nowhere but the wrapper.
  ProgramRun r = run_twinsift({"--zolvo", "extract", "a.zolvo", "newdir"}, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(std::filesystem::is_directory(t / "newdir"));
  EXPECT_EQ(read_file(t / "log"), "-d\n-y\na.zolvo\nnewdir\n");
  r = run_twinsift({"--zolvo", "extract", "a.zolvo", "no/such/parent"}, o);
  // With the parents missing, not even the first of them is made. Only the absence is checked
  // here, not the exit status.
  EXPECT_FALSE(std::filesystem::exists(t / "no"));
}
