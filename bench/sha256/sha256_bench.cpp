// One core's SHA-256 rate for each block compressor this processor has, in GB/s (10^9 bytes).
// Usage: sha256_bench [MiB]   (default 512 MiB hashed per compressor, from a 1 MiB buffer)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/base/sha256.h"

int main(int argc, char** argv) {
  const size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 512;
  std::vector<uint8_t> buffer(1 << 20);
  for (size_t i = 0; i < buffer.size(); ++i)
    buffer[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  for (Sha256Path path : {Sha256Path::portable, Sha256Path::sha_ni}) {
    if (!sha256_use_path(path)) {
      std::printf("%-9s not available\n", sha256_path_name(path));
      continue;
    }
    sha256_ctx ctx;
    sha256_init(ctx);
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < mib; ++i) sha256_update(ctx, buffer.data(), buffer.size());
    Digest digest;
    sha256_final(ctx, digest);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-9s %.3f GB/s  (%zu MiB in %.3f s, %s...)\n", sha256_path_name(path),
                mib * double(1 << 20) / seconds / 1e9, mib, seconds,
                digest_hex(digest).substr(0, 16).c_str());
  }
  return 0;
}
