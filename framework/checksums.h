// The two checksums a PNG file needs, written here so the encoder needs no zlib.
#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32 of ISO 3309 / PNG (reflected polynomial 0xEDB88320, initial value all ones, final
// complement). Chains like zlib's crc32: pass the previous result to continue; start with 0.
uint32_t ov_crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

// Adler-32 of RFC 1950. Chains like zlib's adler32: pass the previous result; start with 1.
uint32_t ov_adler32(const uint8_t* data, size_t size, uint32_t adler = 1);
