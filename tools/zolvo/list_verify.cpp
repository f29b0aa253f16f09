// Listing and verifying, both read only.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/zolvo/operations.h"
#include "tools/zolvo/reader.h"

namespace zolvo {

namespace {

const char* type_word(EntryType type) {
  switch (type) {
    case EntryType::directory: return "dir";
    case EntryType::symlink: return "link";
    default: return "file";
  }
}

// On failure open_archive has already closed its file, so callers return at once without
// close_archive.
bool open_or_report(const std::string& archive, ArchiveReader& r) {
  std::string err;
  if (open_archive(archive, r, err)) return true;
  std::fprintf(stderr, "zolvo: %s: %s\n", archive.c_str(), err.c_str());
  return false;
}

}  // namespace

int list_archive(const std::string& archive) {
  ArchiveReader r;
  if (!open_or_report(archive, r)) return 1;
  std::printf("%12s %12s %3s %3s %-4s %s\n", "original", "stored", "lvl", "ecc", "type", "path");
  int entries = 0, rc = 0;
  EntryHeader h;
  std::string err;
  for (;;) {
    int got = next_entry(r, h, err);
    if (got == 0) break;
    // A negative result short-circuits the test, so skip_stored never moves by a size taken from a
    // rejected header.
    if (got < 0 || !skip_stored(r, h, err)) {
      std::fprintf(stderr, "zolvo: %s: %s\n", archive.c_str(), err.c_str());
      rc = 1;
      // Leaves only the loop, so the file is still closed and the total counts the entries listed
      // before the error.
      break;
    }
    entries++;
    std::printf("%12llu %12llu %3u %3u %-4s %s\n", static_cast<unsigned long long>(h.original),
                static_cast<unsigned long long>(h.stored), static_cast<unsigned>(h.level),
                static_cast<unsigned>(h.ecc), type_word(h.type), h.path.c_str());
  }
  close_archive(r);
  std::printf("%d entries\n", entries);
  return rc;
}

int test_archive(const std::string& archive) {
  ArchiveReader r;
  if (!open_or_report(archive, r)) return 1;
  int entries = 0, intact = 0, repaired = 0, failed = 0;
  EntryHeader h;
  // Both buffers live outside the loop because EntryBytes keeps its capacity when it shrinks, so
  // later entries reuse the memory.
  EntryBytes stored, content;
  std::string err;
  for (;;) {
    int got = next_entry(r, h, err);
    if (got == 0) break;
    // Without a good header or the full data there is no known start for the next entry, so the
    // test ends here. This failure is not counted as an entry: two good entries followed by a
    // damaged header print "2 entries: 2 intact, 0 repaired, 1 failed".
    if (got < 0 || !read_stored(r, h, stored, err)) {
      std::fprintf(stderr, "zolvo: %s: %s\n", archive.c_str(), err.c_str());
      failed++;
      break;
    }
    entries++;
    long long fixed = 0;
    // The stored bytes are already consumed, so a bad path or bad content fails this entry alone
    // and the loop goes on with the next header.
    if (!is_safe_path(h.path)) {
      std::printf("FAILED    %s: unsafe path\n", h.path.c_str());
      failed++;
    } else if (!unpack_entry(h, stored, content, fixed, err)) {
      std::printf("FAILED    %s: %s\n", h.path.c_str(), err.c_str());
      failed++;
    } else if (fixed > 0) {
      std::printf("repaired  %s (%lld bytes corrected)\n", h.path.c_str(), fixed);
      repaired++;
    } else {
      std::printf("ok        %s\n", h.path.c_str());
      intact++;
    }
  }
  close_archive(r);
  std::printf("%d entries: %d intact, %d repaired, %d failed\n", entries, intact, repaired, failed);
  return failed == 0 ? 0 : 1;
}

}  // namespace zolvo
