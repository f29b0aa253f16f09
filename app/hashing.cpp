#include "app/hashing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/sha256.h"

namespace {

bool read_digest(int fd, FileId id, int64_t size, Digest& out, int& error) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = errno;
    return false;
  }
  if (!S_ISREG(st.st_mode) || st.st_dev != id.device || st.st_ino != id.inode || st.st_size != size) {
    error = kHashFileChanged;
    return false;
  }
  sha256_ctx ctx;
  sha256_init(ctx);
  uint8_t chunk[65536];
  int64_t total = 0;
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      return false;
    }
    if (got == 0) break;
    total += got;
    if (total > size) break;  // grown since the walk; no need to read the rest
    sha256_update(ctx, chunk, static_cast<size_t>(got));
  }
  if (total != size) {
    error = kHashFileChanged;
    return false;
  }
  sha256_final(ctx, out.bytes);
  return true;
}

}  // namespace

bool hash_file(const char* path, FileId id, int64_t size, Digest& out, int& error) {
  // Non-blocking, so a file replaced by a pipe since the walk cannot hang the open.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return false;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  bool ok = read_digest(fd, id, size, out, error);
  close(fd);
  return ok;
}

void hash_records(FileTable& table, const std::vector<uint32_t>& indices) {
  for (uint32_t index : indices) {
    FileEntry& entry = table.files[index];
    int error = 0;
    if (hash_file(entry.path, file_id(table, entry), entry.size, entry.digest, error)) {
      entry.state = HashState::hashed;
    } else {
      entry.state = HashState::failed;
      entry.hash_error = static_cast<uint16_t>(error);
    }
  }
}

std::string hash_error_text(int error) {
  if (error == kHashFileChanged) return "changed while it was read";
  return std::strerror(error);
}
