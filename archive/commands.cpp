/*
 * Runs the archive commands by handing packing, listing, testing and unpacking to an external
 * program, and reads the container's entry headers itself for the size table. main_dispatch checks
 * the command and its argument count, then calls a cmd_ function or builds the program's argument
 * list and passes back its status. cmd_create ends by calling cmd_ratio on the new archive. In the
 * table code the file position and one RatioTotals are carried from entry to entry, so the
 * container header must be consumed before ratio_entries starts, and the totals are printed only
 * after the list ended without an error.
 */
#include "archive/commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/convert.h"
#include "archive/locate_run.h"

namespace zolvowrap {

namespace {

int usage() {
  std::fputs(
      "usage: --zolvo create <src> <archive.zolvo> [level 0-9] [ecc 0-7]\n"
      "       --zolvo list <archive.zolvo>\n"
      "       --zolvo extract <archive.zolvo> <destdir>\n"
      "       --zolvo test <archive.zolvo>\n"
      "       --zolvo ratio <archive.zolvo>\n"
      "       --zolvo convert <in> <out>   (.tar/.tar.gz/.tgz/.zip/.gz <-> .zolvo)\n",
      stderr);
  return 2;
}

// Little-endian: starts at the highest byte and shifts it up, so the bytes 34 12 (hex) give
// 0x1234. `bytes` may be at most 8.
uint64_t le(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Gives -1 when the file cannot be examined, and the callers print that as it is.
long long file_size(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Exactly one character, so "", "10" and "-1" are all refused; cmd_create can then put the text
// straight into an option.
bool is_single_digit(const std::string& s, char highest) {
  return s.size() == 1 && s[0] >= '0' && s[0] <= highest;
}

// Moves past `count` bytes of entry data without ever moving backwards: a regular file is checked
// against its size and then sought to an absolute offset, anything else is read through.
bool skip_data(FILE* f, bool regular, uint64_t file_bytes, uint64_t& pos, uint64_t count) {
  if (regular) {
    // A seek beyond the end would succeed, so the size has to be compared first. Testing `pos`
    // before subtracting keeps the difference from wrapping: with 1000 bytes and pos 900, a count
    // of 200 exceeds the 100 left and fails.
    if (pos > file_bytes || count > file_bytes - pos) return false;
    pos += count;
    return fseeko(f, static_cast<off_t>(pos), SEEK_SET) == 0;
  }
  char buffer[65536];
  // Input that cannot seek, such as a pipe, is consumed in pieces of at most 64 KiB; a short piece
  // means the data ended early.
  while (count > 0) {
    size_t want = count < sizeof buffer ? static_cast<size_t>(count) : sizeof buffer;
    size_t got = std::fread(buffer, 1, want, f);
    pos += got;
    count -= got;
    if (got != want) return false;
  }
  return true;
}

struct RatioTotals {
  int entries = 0;
  int files = 0;
  // Unsigned so that hostile sizes wrap instead of overflowing; printed as the signed totals.
  unsigned long long original = 0, blob = 0, stored = 0;
};

void print_totals(const RatioTotals& t, long long archive_bytes) {
  // A sum beyond the signed range turns negative here, and the `> 0` tests below then leave the
  // percentages out.
  long long original = static_cast<long long>(t.original);
  long long blob = static_cast<long long>(t.blob);
  long long stored = static_cast<long long>(t.stored);
  std::printf("%d entries (%d files)\n", t.entries, t.files);
  std::printf("total original %lld, blob %lld, stored %lld, archive file %lld bytes\n", original,
              blob, stored, archive_bytes);
  const char* labels[2] = {"ratio (stored/original)", "ratio (archive file/original)"};
  long long sizes[2] = {stored, archive_bytes};
  for (int i = 0; i < 2; ++i) {
    if (original > 0) {
      double o = static_cast<double>(original), s = static_cast<double>(sizes[i]);
      std::printf("%s: %lld -> %lld bytes (%.1f%% of original, %.1f%% saved)\n", labels[i],
                  original, sizes[i], s * 100.0 / o, (o - s) * 100.0 / o);
    } else {
      std::printf("%s: %lld -> %lld bytes\n", labels[i], original, sizes[i]);
    }
  }
  // What was stored beyond the blob counts as parity: blob 1000 and stored 1040 give 40 bytes,
  // 4.000%.
  if (blob > 0) {
    std::printf("BCH parity overhead: %lld bytes (%.3f%% of blob)\n", stored - blob,
                static_cast<double>(stored - blob) * 100.0 / static_cast<double>(blob));
  }
}

// Prints one row per entry; 0 at the end of the list, 3 after a truncation message.
int ratio_entries(FILE* f, bool regular, uint64_t file_bytes, RatioTotals& totals) {
  // The caller has already read the 16-byte container header, so the first entry starts here. From
  // now on `pos` must grow with every read, because skip_data seeks to an absolute offset computed
  // from it.
  uint64_t pos = 16;
  for (;;) {
    unsigned char h[80];
    size_t got = std::fread(h, 1, sizeof h, f);
    pos += got;
    // A zero path length ends the list, and so does input with fewer than two bytes left. This
    // test comes before the one for a short header, as an end marker need not be followed by 80
    // bytes.
    if (got < 2 || le(h, 2) == 0) return 0;
    if (got < sizeof h) {
      std::fputs("zolvo-wrap: truncated entry header\n", stderr);
      return 3;
    }
    size_t path_len = static_cast<size_t>(le(h, 2));
    // The length comes from a two-byte field, so no more than 65535 bytes are allocated whatever
    // the archive says.
    std::string path(path_len, '\0');
    got = std::fread(path.data(), 1, path_len, f);
    pos += got;
    if (got < path_len) {
      std::fputs("zolvo-wrap: truncated entry path\n", stderr);
      return 3;
    }
    // Offsets in the entry header: path length at 0, level at 2, flags at 4, then three 8-byte
    // sizes at 6, 14 and 22. The other bytes are not looked at.
    unsigned level = h[2], flags = h[4];
    uint64_t original = le(h + 6, 8), stored = le(h + 14, 8), blob = le(h + 22, 8);
    // Only the stored size moves the position; the entry is counted and printed once its data is
    // known to be there.
    if (!skip_data(f, regular, file_bytes, pos, stored)) {
      std::fputs("zolvo-wrap: truncated entry data\n", stderr);
      return 3;
    }
    totals.entries++;
    // An entry with flag bit 2 set counts as an entry but not as a file.
    if (!(flags & 2)) totals.files++;
    totals.original += original;
    totals.blob += blob;
    totals.stored += stored;
    // An entry of original size 0 keeps the dash, which avoids dividing by zero; 250 stored of
    // 1000 shows as 25.0%.
    char ratio[32] = "-";
    if (original != 0) {
      std::snprintf(ratio, sizeof ratio, "%.1f%%",
                    static_cast<double>(stored) * 100.0 / static_cast<double>(original));
    }
    std::printf("%-40s %12llu %12llu %12llu %7s %4u %s\n", path.c_str(),
                static_cast<unsigned long long>(original), static_cast<unsigned long long>(blob),
                static_cast<unsigned long long>(stored), ratio, level, (flags & 4) ? "BCH" : "-");
  }
}

// Needs at least two arguments, which main_dispatch makes sure of. The digits, the source and the
// output path are all checked before the external program is started.
int cmd_create(const std::vector<std::string>& args) {
  const std::string& src = args[0];
  const std::string& archive = args[1];
  std::string level = args.size() > 2 ? args[2] : "6";
  std::string ecc = args.size() > 3 ? args[3] : "4";
  if (!is_single_digit(level, '9') || !is_single_digit(ecc, '7')) {
    std::fputs("zolvo-wrap: level must be 0-9, ecc 0-7\n", stderr);
    return 2;
  }
  struct stat st;
  if (stat(src.c_str(), &st) != 0) {
    std::fprintf(stderr, "zolvo-wrap: create source %s does not exist\n", src.c_str());
    return 2;
  }
  if (!may_write_output(archive)) return 2;
  std::string zolvo;
  if (need_zolvo(zolvo) != 0) return 2;
  int rc =
      run_argv({zolvo, "-c", "-" + level, "-e", ecc, "-y", as_operand(src), as_operand(archive)});
  if (rc != 0) return rc;

  // A zero status from the program is not enough: the result must also begin with the right magic
  // and version. `got` stays 0 if the archive cannot be opened, so that case fails the same test
  // without reading `magic` unset.
  unsigned char magic[5];
  size_t got = 0;
  if (FILE* f = std::fopen(archive.c_str(), "rb")) {
    got = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
  }
  if (got != sizeof magic || std::memcmp(magic, "ZOLV", 4) != 0 || magic[4] != 5) {
    std::fprintf(stderr, "zolvo-wrap: %s lacks ZOLV v5 magic after create\n", archive.c_str());
    return 3;
  }
  std::printf("created %s (%lld bytes) from %s (level %s, ecc %s)\n", archive.c_str(),
              file_size(archive), src.c_str(), level.c_str(), ecc.c_str());
  cmd_ratio(archive);
  return 0;
}

}  // namespace

int cmd_ratio(const std::string& archive) {
  FILE* f = std::fopen(archive.c_str(), "rb");
  if (!f) {
    std::perror(archive.c_str());
    return 2;
  }
  struct stat st;
  bool known = fstat(fileno(f), &st) == 0;
  // Opening a directory for reading succeeds on Linux, so it is caught here. errno is set after
  // fclose, which may change it, for perror to print the fitting reason.
  if (known && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    errno = EISDIR;
    std::perror(archive.c_str());
    return 2;
  }
  // When fstat failed or the input is no regular file, the size is not used and entry data is read
  // through instead of sought over.
  bool regular = known && S_ISREG(st.st_mode);
  uint64_t file_bytes = regular ? static_cast<uint64_t>(st.st_size) : 0;

  unsigned char header[16];
  size_t got = std::fread(header, 1, sizeof header, f);
  int rc = 0;
  if (got < sizeof header || std::memcmp(header, "ZOLV", 4) != 0) {
    std::fprintf(stderr, "zolvo-wrap: %s is not an zolvo archive (bad magic)\n", archive.c_str());
    rc = 3;
  } else if (header[4] != 5) {
    std::fprintf(stderr, "zolvo-wrap: %s is zolvo format v%u; only v5 is supported\n",
                 archive.c_str(), static_cast<unsigned>(header[4]));
    rc = 3;
  }
  if (rc != 0) {
    std::fclose(f);
    return rc;
  }
  std::printf("%-40s %12s %12s %12s %7s %4s %s\n", "path", "original", "blob", "stored", "ratio",
              "lvl", "ecc");
  RatioTotals totals;
  rc = ratio_entries(f, regular, file_bytes, totals);
  std::fclose(f);
  if (rc != 0) return rc;
  print_totals(totals, file_size(archive));
  return 0;
}

// A known command with a wrong number of arguments ends in the usage text like an unknown one:
// "create" with five arguments matches no line and returns 2.
int main_dispatch(int argc, const char* const* argv) {
  // Must come first: argv[1] and the range starting at argv + 2 need at least two elements.
  if (argc < 2) return usage();
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  size_t n = args.size();
  bool one = n == 1, two = n == 2;
  if (command == "create" && n >= 2 && n <= 4) return cmd_create(args);
  if (command == "ratio" && one) return cmd_ratio(args[0]);
  if (command == "convert" && two) return cmd_convert(args[0], args[1]);
  bool known =
      (command == "list" && one) || (command == "test" && one) || (command == "extract" && two);
  if (!known) return usage();

  // Only list, test and extract get this far, and all three need the external program; ratio has
  // returned without it.
  std::string zolvo;
  if (need_zolvo(zolvo) != 0) return 2;
  if (command == "list") return run_argv({zolvo, "-l", as_operand(args[0])});
  if (command == "test") {
    int rc = run_argv({zolvo, "-t", as_operand(args[0])});
    if (rc == 0) std::printf("test OK: %s\n", args[0].c_str());
    return rc;
  }
  mkdir(args[1].c_str(), 0777);  // one level only; an existing directory is fine
  int rc = run_argv({zolvo, "-d", "-y", as_operand(args[0]), as_operand(args[1])});
  if (rc == 0) std::printf("extracted %s -> %s\n", args[0].c_str(), args[1].c_str());
  return rc;
}

}  // namespace zolvowrap
