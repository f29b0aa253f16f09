// SHA-256 compression with the x86 SHA extensions. Compiled for those instructions function by
// function, so the rest of the program still runs on processors without them.
#include <cpuid.h>
#include <immintrin.h>

#include "app/base/sha256_blocks.h"

bool sha256_sha_ni_supported() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  bool ssse3 = ecx & (1u << 9), sse41 = ecx & (1u << 19);
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  bool sha = ebx & (1u << 29);
  return ssse3 && sse41 && sha;
}

// The instructions keep the state as ABEF and CDGH and do two rounds per sha256rnds2; four
// message words per step, with sha256msg1/msg2 extending the schedule in place.
__attribute__((target("sha,sse4.1"))) void sha256_blocks_sha_ni(uint32_t state[8],
                                                                const uint8_t* blocks,
                                                                size_t count) {
  const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  __m128i cdab = _mm_shuffle_epi32(dcba, 0xb1);
  __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1b);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xf0);

  for (; count > 0; --count, blocks += 64) {
    const __m128i abef_in = abef, cdgh_in = cdgh;
    __m128i w[4];
#pragma GCC unroll 16
    for (int step = 0; step < 16; ++step) {
      __m128i& x = w[step & 3];
      if (step < 4) {
        x = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * step)),
                             byte_swap);
      } else {
        // w[t] = s1(w[t-2]) + w[t-7] + s0(w[t-15]) + w[t-16], four at a time.
        const __m128i prev = w[(step - 1) & 3];
        x = _mm_sha256msg1_epu32(x, w[(step - 3) & 3]);
        x = _mm_add_epi32(x, _mm_alignr_epi8(prev, w[(step - 2) & 3], 4));
        x = _mm_sha256msg2_epu32(x, prev);
      }
      __m128i msg =
          _mm_add_epi32(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(K256 + 4 * step)));
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, msg);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(msg, 0x0e));
    }
    abef = _mm_add_epi32(abef, abef_in);
    cdgh = _mm_add_epi32(cdgh, cdgh_in);
  }

  __m128i feba = _mm_shuffle_epi32(abef, 0x1b);
  __m128i dchg = _mm_shuffle_epi32(cdgh, 0xb1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xf0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}
