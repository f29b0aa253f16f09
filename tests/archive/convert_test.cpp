// `--zolvo convert` both ways with the real tools and the stand-in, and every refusal; after each
// run no /tmp/zolvo-convert- directory may be left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "archive/locate_run.h"
#include "tests/kit/archive_fixture.h"
#include "tests/kit/planted.h"
#include "tests/kit/temp_dir.h"

namespace {

// Gives each test its own directory with a tree of awkward entries: an empty file, an empty
// directory, a symbolic link, and a file with a zero byte. A conversion that drops or changes one
// of them shows up when the trees are compared. The check for leftover temporary directories runs
// after every test, also after those that expect a refusal.
class Convert : public testing::Test {
 protected:
  void SetUp() override {
    // Must come before the first conversion, or a directory left by it would be taken for an old
    // one.
    before_ = convert_temp_dirs();
    t_.write("tree/readme.txt", "hello\n");
    t_.write("tree/docs/long.txt", std::string(20000, 'z') + "end");
    // The length is given because the data begins with a zero byte, which would otherwise end the
    // string at once: 3 escaped bytes and 7 for " binary" make 10.
    t_.write("tree/docs/bin.dat", std::string("\0\xff\x01 binary", 10));
    t_.write("tree/empty", "");
    std::filesystem::create_directories(t_ / "tree/nothing-inside");
    std::filesystem::create_symlink("readme.txt", t_ / "tree/link");
  }
  // Only new names count: /tmp is shared, and other runs' directories may come and go meanwhile.
  void TearDown() override {
    std::set<std::string> left;
    for (const std::string& name : convert_temp_dirs()) {
      if (!before_.count(name)) left.insert(name);
    }
    EXPECT_EQ(left, std::set<std::string>{}) << "temporary directory left";
  }

  // An empty cwd stands for the test's own directory; relative names in `in` and `out` are meant
  // from there.
  ProgramRun convert(const std::string& in, const std::string& out, const std::string& cwd = "") {
    return run_twinsift({"--zolvo", "convert", in, out}, with_zolvo(cwd.empty() ? t_.path() : cwd));
  }
  // Runs ordinary tools and the archiver directly, without the wrapper, so that inputs are made
  // and results checked independently of the code under test.
  ProgramRun run(const std::vector<std::string>& argv) {
    ProgramOptions o;
    o.cwd = t_.path();
    return run_program(argv, o);
  }

  TempDir t_;
  std::set<std::string> before_;
};

}  // namespace

TEST_F(Convert, EveryFormatRoundTripsByteForByte) {
  // The archives are packed from inside tree, so their entries have no top directory and unpack
  // straight into out. For zip, -y stores the symbolic link as a link; without it the file it
  // points to would be stored.
  struct {
    const char* name;
    std::vector<std::string> pack;
    std::vector<std::string> unpack;
  } cases[] = {
      {"t.tar",
       {"tar", "-cf", "t.tar", "-C", "tree", "."},
       {"tar", "-xf", "back.tar", "-C", "out"}},
      {"t.tar.gz",
       {"tar", "-czf", "t.tar.gz", "-C", "tree", "."},
       {"tar", "-xzf", "back.tar.gz", "-C", "out"}},
      {"t.tgz",
       {"tar", "-czf", "t.tgz", "-C", "tree", "."},
       {"tar", "-xzf", "back.tgz", "-C", "out"}},
      {"t.zip",
       {"sh", "-c", "cd tree && zip -q -r -y ../t.zip ."},
       {"unzip", "-q", "back.zip", "-d", "out"}},
  };
  for (const auto& c : cases) {
    std::string name = c.name;
    // Drops the leading "t": "t.tar.gz" gives ".tar.gz", so the way back writes back.tar.gz, the
    // name the unpack command expects.
    std::string ext = name.substr(1);
    // Files left by the previous format could hide an entry missing from this one. mid.zolvo
    // stays, so from the second round on the conversion also has to replace an existing regular
    // file.
    std::filesystem::remove_all(t_ / "out");
    std::filesystem::create_directories(t_ / "out");
    ASSERT_EQ(run(c.pack).status, 0) << name;
    ProgramRun to = convert(name, "mid.zolvo");
    ASSERT_EQ(to.status, 0) << name << to.err;
    EXPECT_TRUE(to.out.ends_with("converted " + name + " -> mid.zolvo\n")) << to.out;
    ProgramRun back = convert("mid.zolvo", "back" + ext);
    ASSERT_EQ(back.status, 0) << name << back.err;
    ASSERT_EQ(run(c.unpack).status, 0) << name;
    EXPECT_EQ(tree_of(t_ / "out"), tree_of(t_ / "tree")) << name;
  }
}

TEST_F(Convert, TheZolvoSideHoldsTheTreeUnderTheOutputsName) {
  ASSERT_EQ(run({"tar", "-cf", "t.tar", "-C", "tree", "."}).status, 0);
  std::filesystem::create_directories(t_ / "out");
  // The top directory in the archive takes the output's name without its extension:
  // out/backup.zolvo unpacks to x/backup. A stem equal to one of the wrapper's working names must
  // not clash with them.
  for (std::string stem : {"backup", "stage", "packed"}) {  // the last two name working paths
    std::filesystem::remove_all(t_ / "x");
    ASSERT_EQ(convert("t.tar", "out/" + stem + ".zolvo").status, 0) << stem;
    ASSERT_EQ(run({zolvo_bin(), "-d", "out/" + stem + ".zolvo", "x"}).status, 0) << stem;
    EXPECT_EQ(tree_of(t_ / "x/" + stem), tree_of(t_ / "tree")) << stem;
  }
}

TEST_F(Convert, SingleGzFileRoundTripsAndKeepsItsName) {
  t_.write("data.csv", "a,b\n1,2\n");
  ASSERT_EQ(run({"gzip", "-k", "data.csv"}).status, 0);
  ASSERT_EQ(convert("data.csv.gz", "data.zolvo").status, 0);
  ASSERT_EQ(run({zolvo_bin(), "-d", "data.zolvo", "x"}).status, 0);
  // Both names count here: the directory data comes from the output data.zolvo, the file data.csv
  // from the input without its .gz.
  EXPECT_EQ(read_file(t_ / "x/data/data.csv"), "a,b\n1,2\n");
  // The way back to .gz works because the archive holds exactly one regular file; the directory
  // around it does not count against that.
  ProgramRun back = convert("data.zolvo", "again.gz");
  ASSERT_EQ(back.status, 0) << back.err;
  ProgramRun plain = run({"gzip", "-dc", "again.gz"});
  EXPECT_EQ(plain.out, "a,b\n1,2\n");
}

// A tar of 1,800 levels becomes an archive like any other: the archiver walks without recursion.
TEST_F(Convert, ADeepTreeFromATar) {
  ASSERT_TRUE(make_deep_tree(t_ / "deep", 1800, "a", "bottom"));
  ASSERT_EQ(run({"tar", "-cf", "deep.tar", "deep"}).status, 0);
  // The source goes before the conversion, so the tar is all that the conversion can read from.
  remove_tree_by_handles(t_ / "deep");
  ProgramRun converted = convert("deep.tar", "deep.zolvo");
  EXPECT_EQ(converted.status, 0) << converted.err;
  ProgramRun tested = run({zolvo_bin(), "-t", "deep.zolvo"});
  EXPECT_EQ(tested.status, 0);
  // The sum is one directory named after the output, the deep directory from the tar, 1,800 levels
  // below it and the file at the bottom: 1 + 1 + 1800 + 1 = 1803.
  EXPECT_TRUE(tested.out.ends_with("1803 entries: 1803 intact, 0 repaired, 0 failed\n"));
}

TEST_F(Convert, UpperCaseExtensionsAndRelativePathsFromAnotherDirectory) {
  ASSERT_EQ(run({"tar", "-czf", "T.TGZ", "-C", "tree", "."}).status, 0);
  std::filesystem::create_directories(t_ / "elsewhere/deeper");
  // Seen from elsewhere/deeper, the input is T.TGZ in the test's directory and the output lands in
  // elsewhere. Both must be taken from the caller's directory, wherever the tools themselves are
  // run.
  ProgramRun to = convert("../../T.TGZ", "../Out.ZOLVO", t_ / "elsewhere/deeper");
  ASSERT_EQ(to.status, 0) << to.err;
  ProgramRun back = convert("../Out.ZOLVO", "../../Back.TAR", t_ / "elsewhere/deeper");
  ASSERT_EQ(back.status, 0) << back.err;
  std::filesystem::create_directories(t_ / "out");
  ASSERT_EQ(run({"tar", "-xf", "Back.TAR", "-C", "out"}).status, 0);
  EXPECT_EQ(tree_of(t_ / "out"), tree_of(t_ / "tree"));
}

TEST_F(Convert, NamesThatBeginWithADashAreNotTakenForOptions) {
  // zip is given ../-t.zip so that it does not read the name as an option itself; the conversion
  // below gets the bare -t.zip.
  ASSERT_EQ(run({"sh", "-c", "cd tree && zip -q -r -y ../-t.zip ."}).status, 0);
  ProgramRun to = convert("-t.zip", "-mid.zolvo");
  ASSERT_EQ(to.status, 0) << to.err;
  ProgramRun back = convert("-mid.zolvo", "-back.tar");
  ASSERT_EQ(back.status, 0) << back.err;
  std::filesystem::create_directories(t_ / "out");
  ASSERT_EQ(run({"tar", "-xf", "-back.tar", "-C", "out"}).status, 0);
  EXPECT_EQ(tree_of(t_ / "out"), tree_of(t_ / "tree"));
}

TEST_F(Convert, RefusalsAndFailuresLeaveNothingBehind) {
  ASSERT_EQ(run({"tar", "-cf", "t.tar", "-C", "tree", "."}).status, 0);
  ASSERT_EQ(convert("t.tar", "two.zolvo").status, 0);
  t_.write("x.rar", "rar");
  // These files exist, so they are refused for their names and not as missing: without the
  // extension nothing is left but dots or nothing at all, which cannot name a file in the archive.
  for (const char* dots : {".gz", "..gz", "...GZ"}) t_.write(dots, "not even gzip");
  t_.write("broken.tar.gz", "this is no gzip data");
  std::filesystem::create_directories(t_ / "dir.tar");
  struct {
    std::string in, out;
    int status;
    std::string err;
  } cases[] = {
      {"dir.tar", "a.zolvo", 2, "zolvo-wrap: convert input dir.tar is not a file\n"},
      {"missing.tar", "a.zolvo", 2, "zolvo-wrap: convert input missing.tar is not a file\n"},
      {"t.tar", "y.tar", 2,
       "zolvo-wrap: convert needs exactly one .zolvo side (got t.tar -> y.tar)\n"},
      {"two.zolvo", "b.ZOLVO", 2,
       "zolvo-wrap: convert needs exactly one .zolvo side (got two.zolvo -> b.ZOLVO)\n"},
      {"x.rar", "a.zolvo", 2,
       "zolvo-wrap: unsupported convert input x.rar (.tar/.tar.gz/.tgz/.zip/.gz -> .zolvo)\n"},
      {"two.zolvo", "a.rar", 2,
       "zolvo-wrap: unsupported convert output a.rar (.zolvo -> .tar/.tar.gz/.tgz/.zip/.gz)\n"},
      {"t.tar", ".zolvo", 2, "zolvo-wrap: convert output .zolvo needs a name before .zolvo\n"},
      {"t.tar", "out/..zolvo", 2,
       "zolvo-wrap: convert output out/..zolvo needs a name before .zolvo\n"},
      {"t.tar", "...ZOLVO", 2, "zolvo-wrap: convert output ...ZOLVO needs a name before .zolvo\n"},
      {"t.tar", "....zolvo", 2,
       "zolvo-wrap: convert output ....zolvo needs a name before .zolvo\n"},
      {".gz", "a.zolvo", 2, "zolvo-wrap: convert input .gz needs a name before .gz\n"},
      {"..gz", "a.zolvo", 2, "zolvo-wrap: convert input ..gz needs a name before .gz\n"},
      {"...GZ", "a.zolvo", 2, "zolvo-wrap: convert input ...GZ needs a name before .gz\n"},
      {"two.zolvo", "many.gz", 2,
       "zolvo-wrap: two.zolvo must hold exactly one regular file to become many.gz (it holds 4 "
       "files and 1 other entries)\n"},
  };
  // The 4 files counted for many.gz are readme.txt, long.txt, bin.dat and empty, and the 1 other
  // entry is the link; directories are not counted. The outputs in the table do not exist
  // beforehand, so finding one afterwards means that the refused run made it.
  for (const auto& c : cases) {
    ProgramRun r = convert(c.in, c.out);
    EXPECT_EQ(r.status, c.status) << c.in << " -> " << c.out;
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(std::filesystem::exists(t_ / c.out)) << c.out;
  }
  // The tools' own failures: their result and message, no output file.
  ProgramRun bad = convert("broken.tar.gz", "b.zolvo");
  EXPECT_NE(bad.status, 0);
  EXPECT_FALSE(std::filesystem::exists(t_ / "b.zolvo"));
}

// An output name taken by a link, FIFO or directory is refused before anything runs, and
// whatever is there stays as it was: nothing is written through the link or into the FIFO.
TEST_F(Convert, OutputsThatAreNotRegularFilesAreRefused) {
  ASSERT_EQ(run({"tar", "-cf", "t.tar", "-C", "tree", "."}).status, 0);
  ASSERT_EQ(convert("t.tar", "two.zolvo").status, 0);
  // The planted names live in a directory of their own, so the snapshot is not disturbed by the
  // archives made in t_.
  TempDir planted;
  const std::string secret = planted.write("secret", "root only");
  ASSERT_EQ(symlink(secret.c_str(), (planted / "link.tar").c_str()), 0);
  ASSERT_EQ(symlink((planted / "made-through-link").c_str(), (planted / "dangling.zolvo").c_str()),
            0);
  // Opening a FIFO for writing waits until there is a reader, and there is none, so a run that
  // opened it plainly would hang instead of failing.
  ASSERT_EQ(mkfifo((planted / "fifo.tgz").c_str(), 0666), 0);
  ASSERT_EQ(mkdir((planted / "dir.zip").c_str(), 0755), 0);
  struct {
    std::string in, out, reason;
  } cases[] = {
      {"two.zolvo", planted / "link.tar", "Is a symbolic link"},
      {"two.zolvo", planted / "fifo.tgz", "Is a FIFO"},
      {"two.zolvo", planted / "dir.zip", "Is a directory"},
      {"t.tar", planted / "dangling.zolvo", "Is a symbolic link"},
  };
  // Covers the link's target and the dangling link as well: a write through the latter would
  // create made-through-link here.
  const std::string before = tree_snapshot(planted.path());
  for (const auto& c : cases) {
    ProgramRun r = convert(c.in, c.out);
    EXPECT_EQ(r.status, 2) << c.out;
    EXPECT_EQ(r.err, "zolvo-wrap: cannot write " + c.out + ": " + c.reason + "\n");
  }
  EXPECT_EQ(tree_snapshot(planted.path()), before);
}

TEST_F(Convert, FailingArchiverIsPassedOnAndTheTempDirectoryGoes) {
  ASSERT_EQ(run({"tar", "-cf", "t.tar", "-C", "tree", "."}).status, 0);
  write_script(t_ / "failing", "exit 4");
  ProgramOptions o = with_zolvo(t_.path());
  o.env["ZOLVO_BIN"] = t_ / "failing";
  EXPECT_EQ(run_twinsift({"--zolvo", "convert", "t.tar", "a.zolvo"}, o).status, 4);
  // The content does not matter, as the failing archiver never reads it. The file only has to
  // exist so that the run gets as far as the archiver, this time for extraction.
  t_.write("a.zolvo", "anything");
  EXPECT_EQ(run_twinsift({"--zolvo", "convert", "a.zolvo", "a.tar"}, o).status, 4);
  EXPECT_FALSE(std::filesystem::exists(t_ / "a.tar"));
}

TEST_F(Convert, MissingArchiverIsTheNotFoundMessage) {
  ASSERT_EQ(run({"tar", "-cf", "t.tar", "-C", "tree", "."}).status, 0);
  ProgramOptions o;
  o.cwd = t_.path();
  o.env["ZOLVO_BIN"] = std::nullopt;
  o.env["PATH"] = t_ / "none";
  ProgramRun r = run_twinsift({"--zolvo", "convert", "t.tar", "a.zolvo"}, o);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("zolvo-wrap: no zolvo binary found", 0), 0u);
}

TEST_F(Convert, AnUnreadableDirectoryFromTheArchiveIsRemovedToo) {
  // A directory of mode 0 with a file in it, as the archive brings it along: the archiver cannot
  // read it unless root, and rm cannot empty it.
  t_.write("locked/inner/file", "x");
  ASSERT_EQ(run({"tar", "-cf", "t.tar", "locked"}).status, 0);
  // Appends one more entry for locked/inner alone, with mode 0. The first tar stored the directory
  // with its usual mode and the file in it, so the file is there to unpack before the later entry
  // closes the directory.
  ASSERT_EQ(run({"tar", "-rf", "t.tar", "--mode=0", "--no-recursion", "locked/inner"}).status, 0);
  ProgramOptions o = with_zolvo(t_.path());
  // Root can read a directory whatever its mode, so the run is done as nobody, who then needs
  // write permission in the test's directory to create the output.
  if (geteuid() == 0) {
    o.as_nobody = true;
    chmod(t_.path().c_str(), 0777);
  }
  ProgramRun r = run_twinsift({"--zolvo", "convert", "t.tar", "locked.zolvo"}, o);
  EXPECT_NE(r.status, 0);
  EXPECT_FALSE(std::filesystem::exists(t_ / "locked.zolvo"));
}

TEST_F(Convert, AStopSignalEndsTheRunAndLeavesNoPartialFile) {
  // Big enough that the archiver is still at work when the signal comes.
  std::string big = t_.write("tree/big", "");
  // Makes a sparse file of 64 GiB that takes up almost no disk space, and tar's -S keeps the holes
  // out of big.tar too. The ll suffix matters: 64 << 30 does not fit in a 32-bit int.
  ASSERT_EQ(truncate(big.c_str(), 64ll << 30), 0);
  ASSERT_EQ(run({"tar", "-cSf", "big.tar", "-C", "tree", "."}).status, 0);
  std::filesystem::remove(big);
  for (int signal : {SIGINT, SIGTERM}) {
    std::vector<std::string> argv = {TWINSIFT_BIN, "--zolvo", "convert", "big.tar", "big.zolvo"};
    // Waiting for the output's name to appear makes sure that there is something to clean up when
    // the signal arrives.
    int status = signal_when_name_appears(argv, t_.path(), "big.zolvo", signal);
    // Follows the shell's convention: 130 for SIGINT and 143 for SIGTERM.
    EXPECT_EQ(status, 128 + signal);
    // Looks for the prefix and not just the exact name, so a partial file with a suffix added to
    // big.zolvo is caught too.
    EXPECT_EQ(names_with_prefix(t_.path(), "big.zolvo"), std::set<std::string>{});
  }
}

TEST(RmRf, RemovesOnlyTheWrappersOwnTempDirectories) {
  // An array and not a pointer to a literal, because mkdtemp writes the final name over the X's.
  char own[] = "/tmp/zolvo-convert-XXXXXX";
  ASSERT_TRUE(mkdtemp(own));
  std::filesystem::create_directories(std::string(own) + "/stage/x");
  char other[] = "/tmp/zolvo-keep-XXXXXX";
  ASSERT_TRUE(mkdtemp(other));
  std::string other_name = std::filesystem::path(other).filename().string();

  zolvowrap::rm_rf(other);
  EXPECT_TRUE(std::filesystem::exists(other));
  // This has to run while own still exists: once it is gone, the path through ".." no longer
  // resolves, and the other directory would survive whether or not the path was refused.
  zolvowrap::rm_rf(std::string(own) + "/../" + other_name);  // has the prefix, but leads elsewhere
  EXPECT_TRUE(std::filesystem::exists(other));
  zolvowrap::rm_rf(own);
  EXPECT_FALSE(std::filesystem::exists(own));
  std::filesystem::remove_all(other);
}
