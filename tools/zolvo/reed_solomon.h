// Reed-Solomon coding over GF(256) (primitive polynomial 0x11d, first root alpha^0), used as the
// archive's error-correcting parity. A codeword holds at most 255 bytes: data, then `nsym` parity
// bytes; it corrects up to nsym / 2 wrong bytes anywhere in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zolvo {

// Writes the nsym parity bytes of data[0..k) to parity. Requires k + nsym <= 255.
void rs_encode(const uint8_t* data, size_t k, int nsym, uint8_t* parity);

// Corrects the codeword (k data bytes then nsym parity bytes, n = k + nsym <= 255) in place.
// Returns the number of bytes corrected, or -1 when the damage is beyond what the code corrects.
int rs_decode(uint8_t* codeword, size_t n, int nsym);

// An entry's blob is spread over N = ceil(blob / (255 - nsym)) interleaved codewords: byte i of
// the stored data, blob and parity alike, belongs to codeword i % N. So a burst of damage is
// shared out over all codewords instead of swamping one.
uint64_t rs_codewords(uint64_t blob_bytes, int nsym);
uint64_t rs_parity_bytes(uint64_t blob_bytes, int nsym);

// Writes the interleaved parity of stored[0..blob) after it; `stored` holds blob + parity bytes.
void rs_protect(uint8_t* stored, uint64_t blob_bytes, int nsym);

// The same parity for a blob that need not be in memory, in bounded memory whatever its size:
// `read_blob` fetches n blob bytes from an offset, `write_parity` stores n parity bytes at an
// offset counted from the end of the blob. A false from either ends the call with false.
using BlobReader = std::function<bool(uint64_t offset, uint8_t* out, size_t n)>;
using ParityWriter = std::function<bool(uint64_t offset, const uint8_t* bytes, size_t n)>;
bool rs_protect_streamed(uint64_t blob_bytes, int nsym, const BlobReader& read_blob,
                         const ParityWriter& write_parity);

// Repairs stored[0..blob + parity) in place. Returns the bytes corrected, or -1 when a codeword
// cannot be corrected.
long long rs_repair(uint8_t* stored, uint64_t blob_bytes, int nsym);

}  // namespace zolvo
