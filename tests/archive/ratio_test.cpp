// `--zolvo ratio` on hand-made containers: every failure row, the edge cases and the exact table.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/kit/archive_fixture.h"
#include "tests/kit/temp_dir.h"

namespace {

// The path column is 40 characters wide: "path" and 36 spaces. The expected rows below pad their
// names to the same width.
const std::string kHeading =
    "path" + std::string(36, ' ') + "     original         blob       stored   ratio  lvl ecc\n";

// The archive is named relative to the run's working directory, so messages contain just "a.zolvo"
// and can be compared whole, without the temporary path.
ProgramRun ratio_of(const std::string& bytes) {
  TempDir t;
  t.write("a.zolvo", bytes);
  ProgramOptions o;
  o.cwd = t.path();
  return run_twinsift({"--zolvo", "ratio", "a.zolvo"}, o);
}

// With nothing to divide by, the ratio lines end after the byte counts and carry no percentages,
// and there is no parity line. Only the size of the archive file varies.
std::string empty_summary(long long file_bytes) {
  std::string size = std::to_string(file_bytes);
  return kHeading + "0 entries (0 files)\n" + "total original 0, blob 0, stored 0, archive file " +
         size + " bytes\n" + "ratio (stored/original): 0 -> 0 bytes\n" +
         "ratio (archive file/original): 0 -> " + size + " bytes\n";
}

}  // namespace

TEST(Ratio, EmptyListsEndAtTheEndMarkerOrTheEndOfTheFile) {
  struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"end marker", raw_file_header() + raw_end_header()},
      {"end of file", raw_file_header()},
      {"header cut after one byte", raw_file_header() + std::string(1, '\x05')},
  };
  // A single stray byte after the file header still ends the list quietly with status 0, whereas
  // 40 bytes of a header are an error in the malformed cases below. The stray byte still counts in
  // the reported archive size.
  for (const auto& c : cases) {
    ProgramRun r = ratio_of(c.bytes);
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
    EXPECT_EQ(r.out, empty_summary(static_cast<long long>(c.bytes.size()))) << c.name;
  }
}

TEST(Ratio, TableRowsTotalsAndParityLine) {
  // The three sizes in raw_entry are original, stored and blob, while the table prints blob before
  // stored. For d/f.txt that is 1000, 432 and 400: 432 / 1000 gives 43.2%, and 432 - 400 leaves 32
  // parity bytes, 8.000% of the blob. The value 2 in the third field keeps "d" out of the file
  // count, and 4 shows up as BCH.
  std::string bytes = raw_file_header() + raw_entry({"d", 0, 2, 0, 0, 0, ""}) +
                      raw_entry({"d/f.txt", 6, 4, 1000, 432, 400, std::string(432, 'x')}) +
                      raw_entry({"d/empty", 6, 0, 0, 0, 0, ""}) + raw_end_header();
  ProgramRun r = ratio_of(bytes);
  ASSERT_EQ(r.status, 0) << r.err;
  // Taken from the bytes built above, so the expected text does not repeat the header sizes as
  // numbers.
  long long size = static_cast<long long>(bytes.size());
  char archive_line[200];
  std::snprintf(archive_line, sizeof archive_line,
                "ratio (archive file/original): 1000 -> %lld bytes (%.1f%% of original, %.1f%% "
                "saved)\n",
                size, size * 100.0 / 1000, (1000 - size) * 100.0 / 1000);
  // Cutting off as many spaces as the name has letters pads it to 40: one for "d", seven for
  // "d/f.txt" and "d/empty".
  std::string pad40 = std::string(40, ' ');
  EXPECT_EQ(
      r.out,
      kHeading + "d" + pad40.substr(1) +
          "            0            0            0       -    0 -\n" + "d/f.txt" + pad40.substr(7) +
          "         1000          400          432   43.2%    6 BCH\n" + "d/empty" +
          pad40.substr(7) + "            0            0            0       -    6 -\n" +
          "3 entries (2 files)\n" + "total original 1000, blob 400, stored 432, archive file " +
          std::to_string(size) + " bytes\n" +
          "ratio (stored/original): 1000 -> 432 bytes (43.2% of original, 56.8% saved)\n" +
          archive_line + "BCH parity overhead: 32 bytes (8.000% of blob)\n");
}

TEST(Ratio, MalformedContainersAreResultThree) {
  // The heading field tells when the failure is noticed: problems in the file header come before
  // the table heading is printed, problems in an entry after it. Read as a signed 64-bit offset,
  // ~0ull - 95 is -96, and 2^63 is the first size that does not fit at all.
  std::string head = raw_file_header();
  struct {
    const char* name;
    std::string bytes;
    std::string err;
    bool heading;
  } cases[] = {
      {"shorter than the file header", "ZOLV\x05",
       "zolvo-wrap: a.zolvo is not an zolvo archive (bad magic)\n", false},
      {"wrong magic", "ZOLX" + head.substr(4),
       "zolvo-wrap: a.zolvo is not an zolvo archive (bad magic)\n", false},
      {"version 4", raw_file_header(4),
       "zolvo-wrap: a.zolvo is zolvo format v4; only v5 is supported\n", false},
      {"header cut after 40 bytes", head + raw_entry({"f", 0, 0, 1, 1, 1, "x"}).substr(0, 40),
       "zolvo-wrap: truncated entry header\n", true},
      {"path beyond the end",
       head + raw_entry({"a-long-path-name", 0, 0, 0, 0, 0, ""}).substr(0, 85),
       "zolvo-wrap: truncated entry path\n", true},
      {"data beyond the end", head + raw_entry({"f", 0, 0, 100, 100, 100, std::string(10, 'x')}),
       "zolvo-wrap: truncated entry data\n", true},
      // A relative seek by these sizes goes backwards or past the end and succeeds.
      {"stored size near 2^64",
       head + raw_entry({"f", 0, 0, 1, ~0ull - 95, 1, ""}) + raw_end_header(),
       "zolvo-wrap: truncated entry data\n", true},
      {"stored size 2^63", head + raw_entry({"f", 0, 0, 1, 1ull << 63, 1, ""}) + raw_end_header(),
       "zolvo-wrap: truncated entry data\n", true},
  };
  for (const auto& c : cases) {
    ProgramRun r = ratio_of(c.bytes);
    EXPECT_EQ(r.status, 3) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    // The heading stands alone, with neither a row for the broken entry nor totals.
    EXPECT_EQ(r.out, c.heading ? kHeading : "") << c.name;
  }
}

TEST(Ratio, UnopenableArchiveIsPerrorWithTwo) {
  TempDir t;
  std::filesystem::create_directories(t / "dir.zolvo");
  ProgramOptions o;
  o.cwd = t.path();
  ProgramRun missing = run_twinsift({"--zolvo", "ratio", "none.zolvo"}, o);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "none.zolvo: No such file or directory\n");
  // A directory has to be reported like a missing file, with the system's error text and status 2,
  // and not as a container with a bad magic.
  ProgramRun dir = run_twinsift({"--zolvo", "ratio", "dir.zolvo"}, o);
  EXPECT_EQ(dir.status, 2);
  EXPECT_EQ(dir.err, "dir.zolvo: Is a directory\n");
  EXPECT_EQ(dir.out, "");
}
