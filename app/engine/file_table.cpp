/*
 * Builds the table of scanned files and converts its compact fields back. Each added record points
 * to a path copied into the arena and names its device by an index into `devices`, so a record
 * means something only together with its table, until that is cleared.
 */
#include "app/engine/file_table.h"

#include <algorithm>

FileTable g_files;

namespace {

constexpr size_t kArenaBlock = 256 * 1024;
constexpr size_t kFirstCapacity = 256;

const char* arena_store(PathArena& arena, std::string_view text) {
  size_t need = text.size() + 1;
  if (need > arena.room) {
    // A path too long for a standard block gets one of its exact size: 300000 bytes need 300001,
    // above 262144, and leave no room. Whatever the previous block had left stays unused.
    size_t block = std::max(kArenaBlock, need);
    arena.blocks.push_back(std::make_unique<char[]>(block));
    arena.next = arena.blocks.back().get();
    arena.room = block;
    arena.bytes += block;
  }
  char* stored = arena.next;
  std::memcpy(stored, text.data(), text.size());
  stored[text.size()] = '\0';
  arena.next += need;
  arena.room -= need;
  return stored;
}

uint32_t device_index(std::vector<uint64_t>& devices, uint64_t device) {
  // A tree spans few devices, and consecutive files mostly share the last one found.
  for (size_t i = devices.size(); i-- > 0;)
    if (devices[i] == device) return static_cast<uint32_t>(i);
  devices.push_back(device);
  return static_cast<uint32_t>(devices.size() - 1);
}

}  // namespace

void file_table_clear(FileTable& table) {
  table.files.clear();
  table.other_names.clear();
  table.devices.clear();
  // Frees every path block, so pointers taken from the old records dangle from here on.
  table.paths = PathArena{};
}

void file_table_add(FileTable& table, std::string_view path, const struct stat& st, bool via_link) {
  // Growth moves the records, so references to them or their digests do not survive an add; the
  // path pointers do.
  if (table.files.size() == table.files.capacity())
    table.files.reserve(table.files.empty() ? kFirstCapacity : table.files.capacity() * 2);
  FileEntry entry{};
  entry.path = arena_store(table.paths, path);
  entry.size = st.st_size;
  entry.mtime = st.st_mtim.tv_sec;
  entry.mtime_nsec = static_cast<uint32_t>(st.st_mtim.tv_nsec);
  entry.inode = st.st_ino;
  entry.device = device_index(table.devices, st.st_dev);
  entry.state = HashState::not_hashed;
  // Shares its bytes with the digest and hash_errno, so it is lost once hashing writes either.
  entry.ctime = st.st_ctim;
  entry.via_link = via_link;
  table.files.push_back(entry);
}

FileId file_id(const FileTable& table, const FileEntry& entry) {
  return {table.devices[entry.device], entry.inode};
}

size_t file_table_bytes(const FileTable& table) {
  return table.files.capacity() * sizeof(FileEntry) +
         table.other_names.capacity() * sizeof(OtherName) + table.paths.bytes +
         table.devices.capacity() * sizeof(uint64_t);
}

RecordedFile recorded_file(const FileTable& table, const FileEntry& entry) {
  return {entry.path, file_id(table, entry), entry.size};
}

// Errno 5 is stored as 5 and comes back from hash_failure() as a system error; a changed file is
// stored as 0.
void set_hash_failed(FileEntry& entry, const ReadError& error) {
  entry.state = HashState::failed;
  entry.hash_errno =
      static_cast<uint16_t>(error.kind == ReadError::Kind::system ? error.errno_value : 0);
}

ReadError hash_failure(const FileEntry& entry) {
  return entry.hash_errno != 0 ? ReadError::system(entry.hash_errno) : ReadError::changed();
}
