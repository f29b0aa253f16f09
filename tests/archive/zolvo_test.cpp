// The stand-in archiver: its Reed-Solomon parity, repairs of deliberately damaged archives, and
// extraction that stays inside the destination whatever the archive says.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "tests/kit/archive_fixture.h"
#include "tests/kit/file_mode.h"
#include "tests/kit/planted.h"
#include "tests/kit/running_program.h"
#include "tests/kit/temp_dir.h"
#include "tools/zolvo/container.h"
#include "tools/zolvo/reader.h"
#include "tools/zolvo/reed_solomon.h"

using namespace zolvo;
namespace fs = std::filesystem;

namespace {

// Allocations above 16 MiB fail in the sanitizer build, as they would on a small machine.
ProgramOptions with_little_memory(const TempDir& t) {
  ProgramOptions o;
  o.cwd = t.path();
  // allocator_may_return_null lets an oversized request fail inside the program instead of ending
  // it with a sanitizer report, so the program's own out-of-memory handling is what gets tested.
  o.env["ASAN_OPTIONS"] = "allocator_may_return_null=1:max_allocation_size_mb=16";
  return o;
}

// Runs the archiver inside the temporary directory, so that arguments and messages use short
// relative names.
ProgramRun zolvo_run(const TempDir& t, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {zolvo_bin()};
  argv.insert(argv.end(), args.begin(), args.end());
  ProgramOptions o;
  o.cwd = t.path();
  return run_program(argv, o);
}

std::string random_bytes(size_t n, unsigned stream) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(stream);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// A tree with text that deflates well and bytes that do not.
void make_tree(const TempDir& t) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
  t.write("src/text.txt", text);
  t.write("src/deep/random.bin", random_bytes(3000, 7));
  t.write("src/deep/empty", "");
  // The target is relative to the link's own directory, so it leads to src/text.txt. With the two
  // directories the tree has six entries, the number that the listing test expects.
  fs::create_symlink("../text.txt", t / "src/deep/link");
}

// Where an entry's stored data begins in the archive, and its header.
bool locate(const std::string& archive, const std::string& path, uint64_t& offset,
            EntryHeader& found) {
  // Walks the headers as a reader would. After next_entry returns 1, r.pos stands at the first
  // stored byte of that entry, and skip_stored has to move past the data before the next header
  // can be read. Returns false if the archive does not open or the walk ends without the path.
  ArchiveReader r;
  std::string err;
  if (!open_archive(archive, r, err)) return false;
  EntryHeader h;
  bool ok = false;
  while (next_entry(r, h, err) == 1) {
    if (h.path == path) {
      offset = r.pos;
      found = h;
      ok = true;
      break;
    }
    skip_stored(r, h, err);
  }
  close_archive(r);
  return ok;
}

// Flips bits in the file itself. A mask other than zero changes every byte it meets, but naming
// the same offset twice would undo the damage. The seek before each read and each write is
// required when a file stream switches between the two.
void damage(const std::string& file, const std::vector<uint64_t>& offsets) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  for (uint64_t at : offsets) {
    f.seekg(static_cast<std::streamoff>(at));
    char c = static_cast<char>(f.get());
    f.seekp(static_cast<std::streamoff>(at));
    f.put(static_cast<char>(c ^ 0xa5));
  }
}

// A raw (stored, no parity) entry with a correct header checksum.
std::string entry(const std::string& path, EntryType type, const std::string& content,
                  uint32_t mode = 0644) {
  EntryHeader h;
  h.path = path;
  h.type = type;
  h.flags = type == EntryType::file ? 0 : kFlagNotFile;
  // Nothing is compressed and no parity is added, so all three sizes are the content length. For a
  // symbolic link the content is its target.
  h.original = h.blob = h.stored = content.size();
  h.crc = static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
  h.mode = mode;
  uint8_t raw[kEntryHeaderBytes];
  encode_entry_header(h, raw);
  return std::string(reinterpret_cast<char*>(raw), sizeof raw) + path + content;
}

// A deflated entry without parity whose header declares `original` bytes of content.
std::string deflated_entry(const std::string& path, const std::string& blob, uint64_t original) {
  // The declared size is taken as given and never compared with the blob, which lets a test lie
  // about it. The content checksum is not filled in, so this suits entries that are expected to
  // fail.
  EntryHeader h;
  h.path = path;
  h.flags = kFlagDeflated;
  h.original = original;
  h.blob = h.stored = blob.size();
  uint8_t raw[kEntryHeaderBytes];
  encode_entry_header(h, raw);
  return std::string(reinterpret_cast<char*>(raw), sizeof raw) + path + blob;
}

std::string deflated(const std::string& content) {
  // compressBound gives the largest possible output. compress2 then stores the real length in len,
  // and the string is cut to it.
  uLongf len = compressBound(content.size());
  std::string out(len, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &len,
            reinterpret_cast<const Bytef*>(content.data()), content.size(), 9);
  out.resize(len);
  return out;
}

time_t mtime_of(const std::string& path) {
  struct stat st;
  // lstat reads the time of the name itself, even if it is a link; a path that cannot be read
  // gives -1.
  return lstat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

// A header that claims `size` bytes of data and is followed by none.
std::string header_claiming(uint64_t size) {
  // Sizes near 2^64 test the reader's arithmetic: added to a file position, ~0ull - 7 wraps round
  // and lands 8 bytes before it.
  EntryHeader h;
  h.path = "f";
  h.original = h.blob = h.stored = size;
  uint8_t raw[kEntryHeaderBytes];
  encode_entry_header(h, raw);
  return std::string(reinterpret_cast<char*>(raw), sizeof raw) + h.path;
}

// Puts the file header and the end marker around the given entries, which are used as they are, so
// a test can include ones the archiver would not write.
std::string archive_of(const std::vector<std::string>& entries) {
  std::string bytes = raw_file_header();
  for (const std::string& e : entries) bytes += e;
  return bytes + raw_end_header();
}

}  // namespace

TEST(ReedSolomon, CorrectsUpToHalfAsManyBytesAsItHasParity) {
  std::mt19937 rng(1);
  for (int nsym : {2, 4, 8, 16, 32, 48, 64}) {
    // One data byte, a middling length, and the longest that fits: a Reed-Solomon codeword over
    // bytes has at most 255 symbols, parity included.
    for (size_t k : {size_t{1}, size_t{37}, size_t(255 - nsym)}) {
      std::string data = random_bytes(k, nsym * 1000 + static_cast<unsigned>(k));
      std::vector<uint8_t> cw(data.begin(), data.end());
      // Parity directly follows the data, and the errors below may hit either part.
      cw.resize(k + nsym);
      rs_encode(cw.data(), k, nsym, cw.data() + k);
      const std::vector<uint8_t> good = cw;
      for (int errors = 1; errors <= nsym / 2; ++errors) {
        std::vector<uint8_t> bad = good;
        std::vector<size_t> positions(bad.size());
        for (size_t i = 0; i < positions.size(); ++i) positions[i] = i;
        // Shuffling all positions and using the first few gives distinct ones. Hitting one
        // position twice would leave fewer errors than the count compared below.
        std::shuffle(positions.begin(), positions.end(), rng);
        // The mask lies between 1 and 255; zero would leave the byte intact.
        for (int e = 0; e < errors; ++e) bad[positions[e]] ^= static_cast<uint8_t>(1 + rng() % 255);
        // The return value is the number of bytes corrected, so it must equal the number damaged.
        ASSERT_EQ(rs_decode(bad.data(), bad.size(), nsym), errors) << nsym << " " << k;
        ASSERT_EQ(bad, good);
      }
    }
  }
}

TEST(ReedSolomon, InterleavingSpreadsABurstOverAllCodewords) {
  // Blob sizes that do and do not fill the last round of codewords; bursts inside the blob,
  // across its end into the parity, and inside the parity.
  struct {
    // With 2 parity bytes a codeword carries at most 253 data bytes, so a blob of 301 needs at
    // least two. Starting at 300 the burst covers the last blob byte and runs on into the parity;
    // starting at 299 it begins one byte earlier.
    int nsym;
    size_t blob;
    uint64_t start;
  } cases[] = {
      {16, 10000, 500}, {16, 10001, 10001 - 20}, {16, 10001, 10001 + 3},
      {2, 301, 300},    {2, 301, 299},           {4, 760, 750},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nsym) + " " + std::to_string(c.blob) + " " +
                 std::to_string(c.start));
    // Half the parity bytes is the number of errors one codeword can correct. A run of t * count
    // neighbouring bytes puts t into each codeword only if neighbours belong to different
    // codewords, in the parity as well as in the blob.
    const uint64_t t = static_cast<uint64_t>(c.nsym / 2);
    std::string data = random_bytes(c.blob, 3);
    uint64_t count = rs_codewords(data.size(), c.nsym);
    std::vector<uint8_t> stored(data.begin(), data.end());
    stored.resize(data.size() + rs_parity_bytes(data.size(), c.nsym));
    rs_protect(stored.data(), data.size(), c.nsym);
    const std::vector<uint8_t> good = stored;
    // Keeps the burst inside the buffer, which the loop below writes to without checking.
    ASSERT_LE(c.start + t * count, stored.size());
    for (uint64_t i = c.start; i < c.start + t * count; ++i) stored[i] ^= 0xff;
    // Takes the blob size, not the stored size: the parity is found from where the blob ends.
    EXPECT_EQ(rs_repair(stored.data(), data.size(), c.nsym), static_cast<long long>(t * count));
    EXPECT_EQ(stored, good);
  }
}

TEST(Zolvo, EveryEccLevelRepairsItsPromiseAndDetectsMore) {
  TempDir t;
  make_tree(t);
  for (int ecc = 0; ecc <= 7; ++ecc) {
    SCOPED_TRACE("ecc " + std::to_string(ecc));
    std::string name = "e" + std::to_string(ecc) + ".zolvo";
    ASSERT_EQ(zolvo_run(t, {"-c", "-6", "-e", std::to_string(ecc), "src", name}).status, 0);
    uint64_t at = 0;
    EntryHeader h;
    ASSERT_TRUE(locate(t / name, "src/text.txt", at, h));
    int nsym = parity_symbols(ecc);
    EXPECT_EQ((h.flags & kFlagParity) != 0, ecc > 0);
    // Holds for level 0 too, where the parity size has to come out as zero.
    EXPECT_EQ(h.stored, h.blob + rs_parity_bytes(h.blob, nsym));
    // The copy is made before the first damage, because the second half of the loop needs an
    // archive with no errors in it.
    fs::copy_file(t / name, t / "spare.zolvo", fs::copy_options::overwrite_existing);

    // A burst of nsym/2 bytes per interleaved codeword is what the level promises to repair.
    uint64_t promise = static_cast<uint64_t>(nsym / 2) * rs_codewords(h.blob, nsym);
    std::vector<uint64_t> burst;
    // Level 0 promises nothing, but one byte is still damaged there, so that detection is tested.
    // For the other levels the burst is exactly as long as the promise.
    for (uint64_t i = 0; i < std::max<uint64_t>(promise, 1); ++i) burst.push_back(at + 3 + i);
    damage(t / name, burst);
    ProgramRun tested = zolvo_run(t, {"-t", name});
    // Extraction without -y refuses existing files, so the tree from the previous level has to go
    // first.
    fs::remove_all(t / "x");
    ProgramRun extracted = zolvo_run(t, {"-d", name, "x"});
    // Without parity the damage can only be detected: both runs fail, and the damaged file does
    // not appear in the destination.
    if (ecc == 0) {
      EXPECT_EQ(tested.status, 1);
      EXPECT_NE(tested.out.find("FAILED    src/text.txt"), std::string::npos) << tested.out;
      EXPECT_EQ(extracted.status, 1);
      EXPECT_FALSE(fs::exists(t / "x/src/text.txt"));
      continue;
    }
    EXPECT_EQ(tested.status, 0) << tested.out << tested.err;
    EXPECT_NE(tested.out.find("repaired  src/text.txt (" + std::to_string(promise) + " bytes"),
              std::string::npos)
        << tested.out;
    // Testing did not mend the archive for this run to benefit from unnoticed: whichever way the
    // repair happens, the files that come out must equal the source.
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(tree_of(t / "x/src"), tree_of(t / "src"));

    // One byte more than the promise in one codeword is reported, never passed as intact.
    uint64_t count = rs_codewords(h.blob, nsym);
    std::vector<uint64_t> too_many;
    // Bytes that lie `count` apart belong to the same codeword. With 16 parity symbols this hits
    // nine bytes at distances 0, count, up to 8 * count, one more than the eight that can be
    // corrected.
    for (int i = 0; i <= nsym / 2; ++i) too_many.push_back(at + static_cast<uint64_t>(i) * count);
    damage(t / "spare.zolvo", too_many);
    ProgramRun over = zolvo_run(t, {"-t", "spare.zolvo"});
    EXPECT_EQ(over.status, 1) << over.out;
    EXPECT_NE(over.out.find("FAILED    src/text.txt"), std::string::npos) << over.out;
  }
}

TEST(Zolvo, StoredAndDeflatedTreesRoundTripWithModesAndTimes) {
  TempDir t;
  make_tree(t);
  // A mode unlike the usual default shows that it came from the archive and not from the umask.
  fs::permissions(t / "src/text.txt", fs::perms(0640));
  for (const char* level : {"-0", "-1", "-9"}) {
    fs::remove_all(t / "x");
    // From the second round on a.zolvo already exists, hence -y.
    ASSERT_EQ(zolvo_run(t, {"-c", level, "-y", "src", "a.zolvo"}).status, 0);
    ASSERT_EQ(zolvo_run(t, {"-d", "a.zolvo", "x"}).status, 0);
    EXPECT_EQ(tree_of(t / "x/src"), tree_of(t / "src")) << level;
    EXPECT_EQ(fs::status(t / "x/src/text.txt").permissions(), fs::perms(0640));
    // Creating files in a directory changes its time, so this holds only if the directory's time
    // is set after its contents have been written.
    EXPECT_EQ(mtime_of(t / "x/src/deep"), mtime_of(t / "src/deep"));
    EXPECT_EQ(mtime_of(t / "x/src/text.txt"), mtime_of(t / "src/text.txt"));
  }
  ProgramRun listed = zolvo_run(t, {"-l", "a.zolvo"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.out.find(" link src/deep/link\n"), std::string::npos) << listed.out;
  EXPECT_TRUE(listed.out.ends_with("6 entries\n"));
}

TEST(Zolvo, RefusesToOverwriteWithoutYes) {
  TempDir t;
  make_tree(t);
  t.write("a.zolvo", "keep me");
  // The existing file is not even an archive; its mere presence stops the run, and its content
  // must survive.
  ProgramRun r = zolvo_run(t, {"-c", "src", "a.zolvo"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zolvo: a.zolvo exists (use -y to overwrite)\n");
  EXPECT_EQ(read_file(t / "a.zolvo"), "keep me");
  ASSERT_EQ(zolvo_run(t, {"-c", "-y", "src", "a.zolvo"}).status, 0);
  t.write("x/src/text.txt", "local edit");
  // The same rule guards extraction: one existing file makes the run fail and keeps its local
  // content until -y is given.
  EXPECT_EQ(zolvo_run(t, {"-d", "a.zolvo", "x"}).status, 1);
  EXPECT_EQ(read_file(t / "x/src/text.txt"), "local edit");
  EXPECT_EQ(zolvo_run(t, {"-d", "-y", "a.zolvo", "x"}).status, 0);
  EXPECT_EQ(tree_of(t / "x/src"), tree_of(t / "src"));
}

TEST(Zolvo, DamagedOrTruncatedArchivesFailCleanly) {
  TempDir t;
  make_tree(t);
  ASSERT_EQ(zolvo_run(t, {"-c", "src", "a.zolvo"}).status, 0);
  std::string good = read_file(t / "a.zolvo");
  // The first entry header starts at offset 16. The first case therefore replaces the byte at 22
  // inside it, which the header checksum must notice, and 16 + 40 leaves only 40 bytes of that
  // header.
  struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"header byte", good.substr(0, 16 + 6) + "\x7f" + good.substr(23), "damaged entry header"},
      {"cut in data", good.substr(0, good.size() / 2), "truncated entry data"},
      {"cut in header", good.substr(0, 16 + 40), "truncated entry header"},
      {"bad magic", "ZOLT" + good.substr(4), "bad magic"},
      {"huge stored size", raw_file_header() + header_claiming(~0ull - 7), "truncated entry data"},
      {"path past the end", raw_file_header() + header_claiming(0).substr(0, 80),
       "truncated entry path"},
  };
  for (const auto& c : cases) {
    t.write("bad.zolvo", c.bytes);
    // Listing must notice the same faults as testing, even though it has no need of the file
    // contents.
    for (const char* mode : {"-l", "-t"}) {
      ProgramRun r = zolvo_run(t, {mode, "bad.zolvo"});
      EXPECT_EQ(r.status, 1) << c.name << mode;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << mode << r.err;
    }
    EXPECT_EQ(zolvo_run(t, {"-d", "bad.zolvo", "out"}).status, 1) << c.name;
  }
}

TEST(Zolvo, DeclaredSizesAllocateNothingAndRunningOutOfMemoryFailsCleanly) {
  TempDir t;
  // Random bytes do not shrink, so this blob is about 20,000 bytes and the first case declares
  // about 20 million. That is above the 16 MiB limit: a buffer sized from the header would fail
  // with the out-of-memory message instead of the expected one about corrupt data.
  std::string noise = deflated(random_bytes(20000, 5));
  // In the second case the refused request is for 32 MiB, half of what the header declares, which
  // shows that the buffer grows with the output.
  struct {
    const char* name;
    std::string entry;
    const char* message;
  } cases[] = {
      // A header that claims a thousand times what its data yields.
      {"lying", deflated_entry("f", noise, 1000 * noise.size()), "f: compressed data is corrupt\n"},
      // Data that really yields 64 MiB.
      {"bomb", deflated_entry("f", deflated(std::string(64 << 20, '\0')), 64 << 20),
       "f: out of memory for 33554432 bytes\n"},
  };
  for (const auto& c : cases) {
    t.write("big.zolvo", archive_of({c.entry}));
    for (const char* mode : {"-t", "-d"}) {
      // Built by hand because zolvo_run does not limit memory.
      std::vector<std::string> argv = {zolvo_bin(), mode, "big.zolvo"};
      if (mode[1] == 'd') argv.push_back("out");
      ProgramRun r = run_program(argv, with_little_memory(t));
      EXPECT_EQ(r.status, 1) << c.name << mode << r.err;
      // Both streams are searched, so the check does not depend on which of them a mode uses for
      // its message.
      EXPECT_NE((r.out + r.err).find(c.message), std::string::npos)
          << c.name << mode << r.out << r.err;
    }
  }
}

TEST(Zolvo, AFileLargerThanMemoryIsStreamedIntoTheArchive) {
  TempDir t;
  // Extending an empty file with truncate gives 256 MiB of zeros without writing them, 16 times
  // the largest allocation allowed.
  ASSERT_EQ(truncate(t.write("src/big", "").c_str(), 256 << 20), 0);
  t.write("src/small", "x");
  ProgramRun created = run_program({zolvo_bin(), "-c", "src", "a.zolvo"}, with_little_memory(t));
  EXPECT_EQ(created.status, 0) << created.err;
  // The output is built under a name that begins the same way, so this also shows that no partial
  // file is left beside the archive.
  EXPECT_EQ(names_with_prefix(t.path(), "a.zolvo"), std::set<std::string>{"a.zolvo"});
  ProgramRun tested = zolvo_run(t, {"-t", "a.zolvo"});
  EXPECT_EQ(tested.status, 0);
  EXPECT_TRUE(tested.out.ends_with("3 entries: 3 intact, 0 repaired, 0 failed\n")) << tested.out;
}

TEST(Zolvo, HostilePathsAreRefusedAndNothingLandsOutside) {
  TempDir t;
  // An absolute path, but within the temporary directory, so even a failing test writes nothing
  // elsewhere.
  std::string abs = t / "abs-evil";
  t.write("bad.zolvo", archive_of({
                           entry("../evil", EntryType::file, "x"),
                           entry(abs, EntryType::file, "x"),
                           entry("a/../../evil2", EntryType::file, "x"),
                           entry("ok/./x", EntryType::file, "x"),
                           entry("ok//y", EntryType::file, "x"),
                           entry("good.txt", EntryType::file, "fine"),
                       }));
  fs::create_directories(t / "dest");
  ProgramRun r = zolvo_run(t, {"-d", "-y", "bad.zolvo", "dest"});
  // Refused entries make the run fail without stopping it: good.txt comes last in the archive and
  // is still extracted.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("../evil: unsafe path, not extracted"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(t / "dest/good.txt"), "fine");
  EXPECT_FALSE(fs::exists(t / "evil"));
  EXPECT_FALSE(fs::exists(t / "evil2"));
  EXPECT_FALSE(fs::exists(abs));
  // The two "ok" paths stay inside the destination but have a "." or an empty component, and they
  // are refused as well.
  EXPECT_EQ(tree_of(t / "dest").size(), 1u);
  EXPECT_EQ(zolvo_run(t, {"-t", "bad.zolvo"}).status, 1);
}

TEST(Zolvo, PathsTooLongForOtherToolsAreNotExtracted) {
  TempDir t;
  std::string deep;
  for (int i = 0; i < 2048; ++i) deep += "a/";  // 4096 bytes with the file name
  t.write("deep.zolvo", archive_of({entry("b/" + deep + "f", EntryType::file, "x"),
                                    entry("ok", EntryType::file, "fine")}));
  ProgramRun r = zolvo_run(t, {"-d", "deep.zolvo", "dest"});
  EXPECT_EQ(r.status, 1);
  // The length is 2 for "b/", 4096 for the repeated part and 1 for "f", 4099 in all. Linux takes
  // paths of up to 4096 bytes including the final null, hence 4095. The path is shortened in the
  // message.
  EXPECT_EQ(r.err,
            "zolvo: b/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/...: path of 4099 bytes (at most "
            "4095), not extracted\n");
  // Not even the first directory exists, so the length is checked before parents are created.
  EXPECT_FALSE(fs::exists(t / "dest/b"));
  EXPECT_EQ(read_file(t / "dest/ok"), "fine");
}

TEST(Zolvo, NeverWritesThroughSymbolicLinks) {
  TempDir t;
  fs::create_directories(t / "outside");
  // Order matters here: the first entry creates the link that the second tries to pass through.
  // "pre" is a link that exists before extraction; an entry below it must not follow it, while an
  // entry of that very name may replace it under -y.
  t.write("links.zolvo", archive_of({
                             entry("link", EntryType::symlink, t / "outside"),
                             entry("link/pwned", EntryType::file, "x"),
                             entry("pre/x", EntryType::file, "x"),
                             entry("pre", EntryType::file, "replaced the link"),
                         }));
  fs::create_directories(t / "dest");
  fs::create_directory_symlink(t / "outside", t / "dest/pre");
  ProgramRun r = zolvo_run(t, {"-d", "-y", "links.zolvo", "dest"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("link/pwned: link: not a directory on the way"), std::string::npos) << r.err;
  // Covers both ways out, the link from the archive and the one already in the destination.
  EXPECT_TRUE(fs::is_empty(t / "outside"));
  EXPECT_TRUE(fs::is_symlink(t / "dest/link"));
  EXPECT_FALSE(fs::is_symlink(t / "dest/pre"));
  EXPECT_EQ(read_file(t / "dest/pre"), "replaced the link");
}

// No recursion and no whole paths: a tree deeper than any path the system takes in one call is
// archived entry by entry. One of 1,800 levels (paths still short enough for every tool) comes
// back as it was, also through the wrapper.
TEST(Zolvo, TreesOfAnyDepthAreArchived) {
  TempDir t;
  // Each level adds two bytes, so 1,800 levels make about 3,600, which is still under the 4,095
  // that extraction accepts.
  ASSERT_TRUE(make_deep_tree(t / "deep", 1800, "a", "bottom"));
  ProgramRun created =
      run_twinsift({"--zolvo", "create", "deep", "deep.zolvo", "0"}, with_zolvo(t.path()));
  EXPECT_EQ(created.status, 0) << created.err;
  ASSERT_EQ(zolvo_run(t, {"-d", "deep.zolvo", "x"}).status, 0);
  std::string bottom = t / "x/deep";
  for (int i = 0; i < 1800; ++i) bottom += "/a";
  EXPECT_EQ(read_file(bottom + "/leaf"), "bottom");
  // Archiving the extracted copy must give the same listing, so the stored names start at "deep"
  // and not at the "x/deep" given on the command line.
  ASSERT_EQ(zolvo_run(t, {"-c", "-0", "x/deep", "again.zolvo"}).status, 0);
  EXPECT_EQ(zolvo_run(t, {"-l", "again.zolvo"}).out, zolvo_run(t, {"-l", "deep.zolvo"}).out);

  ASSERT_TRUE(make_deep_tree(t / "deeper", 1500, "abcd", "bottom"));  // paths of 7,500 bytes
  ProgramRun deeper = zolvo_run(t, {"-c", "-0", "deeper", "deeper.zolvo"});
  EXPECT_EQ(deeper.status, 0) << deeper.err;
  // These paths exceed the extraction limit, so the archive is only tested. The 1,502 entries are
  // the top directory, 1,500 levels and one leaf.
  ProgramRun tested = zolvo_run(t, {"-t", "deeper.zolvo"});
  EXPECT_EQ(tested.status, 0);
  EXPECT_TRUE(tested.out.ends_with("1502 entries: 1502 intact, 0 repaired, 0 failed\n"))
      << tested.out.substr(tested.out.size() > 200 ? tested.out.size() - 200 : 0);
  // Paths this long cannot be passed whole to a system call, so the trees are taken down here,
  // level by level, before the TempDir goes.
  for (const char* tree : {"deep", "x", "deeper"}) remove_tree_by_handles(t / tree);
}

// A path beyond what the container can hold fails the run, and no partial archive is left.
TEST(Zolvo, AFailedCreateLeavesNoPartialArchive) {
  TempDir t;
  // Each level adds 256 bytes with its slash, so 260 levels come to 66,560 bytes, while each
  // single name is still one the file system accepts.
  ASSERT_TRUE(make_deep_tree(t / "long", 260, std::string(255, 'n'), "x"));
  ProgramRun r = zolvo_run(t, {"-c", "-0", "long", "long.zolvo"});
  remove_tree_by_handles(t / "long");
  EXPECT_EQ(r.status, 1);
  // Only the end is compared, since the message begins with the overlong path.
  EXPECT_TRUE(r.err.ends_with(": path too long for the container\n"));
  // The prefix also matches a temporary part file, so neither the archive nor its unfinished form
  // may remain.
  EXPECT_EQ(names_with_prefix(t.path(), "long.zolvo"), std::set<std::string>{});
}

// A directory swapped for a link while its files are being read: the walk goes on from the
// directory it opened, so what the link leads to never reaches the archive.
TEST(Zolvo, ADirectorySwappedForALinkMidWalkLeadsNowhereElse) {
  TempDir t;
  constexpr size_t kBig = 8 << 20;
  t.write("src/b/big", random_bytes(kBig, 3));
  t.write("src/b/secret", "the user's own file");
  t.write("victim/secret", "root only secret");
  // Without compression and parity the part file grows as the input is read, so its size tells how
  // far the walk has come.
  RunningProgram archiver({zolvo_bin(), "-c", "-0", "-e", "0", "src", "a.zolvo"},
                          with_little_memory(t));
  ASSERT_TRUE(archiver.started());
  long part_size = -1;
  // Polls once per millisecond, 30,000 times at most. More than 1 MiB in the part file means the
  // big file is being read, so src/b has been opened.
  for (int i = 0; i < 30000 && part_size < 0; ++i) {
    for (const std::string& name : names_with_prefix(t.path(), "a.zolvo.part")) {
      struct stat st {};
      if (stat((t / name).c_str(), &st) == 0 && st.st_size > (1 << 20)) part_size = st.st_size;
    }
    if (part_size < 0) usleep(1000);
  }
  ASSERT_GT(part_size, 0) << "the archive never grew";
  ASSERT_EQ(rename((t / "src/b").c_str(), (t / "src/b-moved").c_str()), 0);
  ASSERT_EQ(symlink((t / "victim").c_str(), (t / "src/b").c_str()), 0);
  // The size was taken before the swap. Below 8 MiB, the big file was not yet fully written at
  // that moment; otherwise the run would prove nothing and has to fail.
  ASSERT_LT(size_t(part_size), kBig) << "the swap came after the big file: nothing was tested";
  ProgramRun r = archiver.finish(60000);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(t / "a.zolvo").find("root only secret"), std::string::npos);
  ASSERT_EQ(zolvo_run(t, {"-d", "a.zolvo", "x"}).status, 0);
  // The content comes from the directory that was moved away, stored under the name it had when
  // the walk entered it.
  EXPECT_EQ(read_file(t / "x/src/b/secret"), "the user's own file");
}

// Whoever else can read nothing of a file or directory in the tree, cannot read the archive.
TEST(Zolvo, AnArchiveOfContentOthersCannotReadIsPrivate) {
  struct Case {
    const char* label;
    const char* closed;  // made inaccessible to others; null: nothing
    fs::perms mode;
    int archive_mode;
  };
  const Case cases[] = {
      {"everything open", nullptr, fs::perms::none, 0644},
      {"a file for its owner only", "src/text.txt", fs::perms(0600), 0600},
      {"a directory others cannot enter", "src/deep", fs::perms(0754), 0600},
  };
  // The child inherits the umask, so fixing it makes the open case exactly 0644 whatever the
  // caller's setting. It is restored after the loop because it belongs to the whole test process.
  const mode_t saved = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir t;
    make_tree(t);
    // In the last case others may still list the directory, but without the execute bit they
    // cannot reach the files in it, and that alone makes the archive private.
    if (c.closed) fs::permissions(t / c.closed, c.mode);
    EXPECT_EQ(zolvo_run(t, {"-c", "src", "a.zolvo"}).status, 0);
    EXPECT_EQ(permission_bits(t / "a.zolvo"), c.archive_mode);
  }
  umask(saved);
}

// The names the archiver is given to write are never followed: an archive does not replace a
// link, FIFO or device, and an extraction does not go where a link at the destination leads.
TEST(Zolvo, NamesItIsGivenAreNotFollowed) {
  TempDir t;
  make_tree(t);
  const std::vector<PlantedTarget> targets = plant_targets(t);
  fs::create_directories(t / "elsewhere");
  fs::create_directory_symlink(t / "elsewhere", t / "dest-link");
  ASSERT_EQ(zolvo_run(t, {"-c", "src", "a.zolvo"}).status, 0);
  // Taken once the links and the good archive are in place, so any later difference comes from the
  // runs below.
  const std::string before = tree_snapshot(t.path());
  for (const PlantedTarget& target : targets) {
    // With -y given, the refusal cannot come from the rule about existing files.
    ProgramRun r = zolvo_run(t, {"-c", "-y", "src", target.path});
    EXPECT_EQ(r.status, 1) << target.label;
    EXPECT_EQ(r.err, "zolvo: cannot write " + target.path + ": " + target.reason + "\n");
  }
  ProgramRun into_link = zolvo_run(t, {"-d", "a.zolvo", "dest-link"});
  EXPECT_EQ(into_link.status, 1);
  EXPECT_EQ(into_link.err, "zolvo: dest-link: Is a symbolic link\n");
  // The snapshot covers the links, what they lead to and any leftover part files, so the failed
  // runs must have changed nothing at all.
  EXPECT_EQ(tree_snapshot(t.path()), before);
}

TEST(Zolvo, UsageErrorsExitTwo) {
  TempDir t;
  // The cases are no arguments, a missing operand, two modes at once, a parity level above the
  // highest, 7, and an unknown option. The first is spelled out as a vector because the list's
  // element type is deduced from it.
  for (std::vector<std::string> args : {std::vector<std::string>{},
                                        {"-c", "only-one"},
                                        {"-l", "-t", "a"},
                                        {"-c", "-e", "8", "s", "a"},
                                        {"-q", "a"}}) {
    ProgramRun r = zolvo_run(t, args);
    EXPECT_EQ(r.status, 2);
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the usage line.
    EXPECT_EQ(r.err.rfind("usage: zolvo", 0), 0u);
  }
}
