// Throughput of the stand-in archiver's parity at every ECC level: protecting a blob, checking a
// clean one, and repairing one damaged up to the level's promise. Prints MB/s per level.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "tools/zolvo/container.h"
#include "tools/zolvo/reed_solomon.h"

namespace {

// Times one call of `body`. It is a plain function pointer, so the lambdas handed in cannot
// capture anything; the blob size and symbol count travel as arguments.
double seconds_of(void (*body)(std::vector<uint8_t>&, uint64_t, int), std::vector<uint8_t>& s,
                  uint64_t blob, int nsym) {
  auto start = std::chrono::steady_clock::now();
  body(s, blob, nsym);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const uint64_t blob = 16u << 20;
  // The fixed seed gives the same blob on each run.
  std::mt19937 rng(42);
  std::vector<uint8_t> data(blob);
  for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
  std::printf("blob %llu MiB\n%4s %8s %12s %12s %12s\n",
              static_cast<unsigned long long>(blob >> 20), "ecc", "overhead", "protect MB/s",
              "check MB/s", "repair MB/s");
  for (int ecc = 1; ecc <= 7; ++ecc) {
    int nsym = zolvo::parity_symbols(ecc);
    std::vector<uint8_t> stored(data);
    // The parity lies behind the data in the same buffer, so the room must exist before rs_protect
    // writes through the bare pointer.
    stored.resize(blob + zolvo::rs_parity_bytes(blob, nsym));
    double protect = seconds_of(
        [](std::vector<uint8_t>& s, uint64_t b, int n) { zolvo::rs_protect(s.data(), b, n); },
        stored, blob, nsym);
    auto repair = [](std::vector<uint8_t>& s, uint64_t b, int n) {
      if (zolvo::rs_repair(s.data(), b, n) < 0) std::puts("repair failed");
    };
    // Nothing is damaged yet, so this call times only the check.
    double check = seconds_of(repair, stored, blob, nsym);
    // With nsym parity symbols a codeword can have at most nsym / 2 wrong bytes at unknown
    // positions corrected, so the burst holds that many per codeword.
    uint64_t burst = static_cast<uint64_t>(nsym / 2) * zolvo::rs_codewords(blob, nsym);
    // XOR with a nonzero value changes each byte it touches, so the whole burst is real damage.
    for (uint64_t i = 0; i < burst; ++i) stored[1000 + i] ^= 0x5a;
    double fix = seconds_of(repair, stored, blob, nsym);
    double mb = static_cast<double>(blob) / 1e6;
    std::printf("%4d %7.1f%% %12.1f %12.1f %12.1f\n", ecc,
                100.0 * static_cast<double>(stored.size() - blob) / static_cast<double>(blob),
                mb / protect, mb / check, mb / fix);
  }
  return 0;
}
