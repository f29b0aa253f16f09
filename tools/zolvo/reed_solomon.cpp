// Polynomials are kept lowest degree first. A codeword byte at index i of an n-byte codeword is
// the coefficient of x^(n - 1 - i), so the parity ends up as the low-order coefficients.
#include "tools/zolvo/reed_solomon.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zolvo {

namespace {

struct Field {
  uint8_t exp[512];
  uint8_t log[256];
  uint8_t product[256][256];  // one lookup per multiplication in the hot loops
  Field() {
    unsigned x = 1;
    for (int i = 0; i < 255; ++i) {
      exp[i] = static_cast<uint8_t>(x);
      log[x] = static_cast<uint8_t>(i);
      x <<= 1;
      if (x & 0x100) x ^= 0x11d;
    }
    for (int i = 255; i < 512; ++i) exp[i] = exp[i - 255];
    log[0] = 0;
    for (int a = 0; a < 256; ++a) {
      for (int b = 0; b < 256; ++b) {
        product[a][b] = a && b ? exp[log[a] + log[b]] : 0;
      }
    }
  }
};

const Field& field() {
  static const Field f;
  return f;
}

uint8_t mul(uint8_t a, uint8_t b) { return field().product[a][b]; }

uint8_t divide(uint8_t a, uint8_t b) {  // b != 0
  if (a == 0) return 0;
  const Field& f = field();
  return f.exp[(f.log[a] + 255 - f.log[b]) % 255];
}

uint8_t alpha_pow(int e) {
  e %= 255;
  if (e < 0) e += 255;
  return field().exp[e];
}

// Evaluates a lowest-degree-first polynomial at x.
uint8_t eval(const std::vector<uint8_t>& p, uint8_t x) {
  uint8_t y = 0;
  for (size_t i = p.size(); i-- > 0;) y = static_cast<uint8_t>(mul(y, x) ^ p[i]);
  return y;
}

// g(x) = (x - a^0)(x - a^1)...(x - a^(nsym-1)), highest degree first, cached per nsym.
const std::vector<uint8_t>& generator(int nsym) {
  static std::vector<uint8_t> cache[256];
  std::vector<uint8_t>& g = cache[nsym];
  if (g.empty()) {
    g = {1};
    for (int i = 0; i < nsym; ++i) {
      std::vector<uint8_t> next(g.size() + 1, 0);
      for (size_t j = 0; j < g.size(); ++j) {
        next[j] ^= g[j];
        next[j + 1] ^= mul(g[j], alpha_pow(i));
      }
      g = next;
    }
  }
  return g;
}

std::vector<uint8_t> syndromes(const uint8_t* cw, size_t n, int nsym, bool& clean) {
  std::vector<uint8_t> s(nsym);
  clean = true;
  for (int j = 0; j < nsym; ++j) {
    const uint8_t* times_root = field().product[alpha_pow(j)];
    uint8_t y = 0;
    for (size_t i = 0; i < n; ++i) y = times_root[y] ^ cw[i];
    s[j] = y;
    if (y) clean = false;
  }
  return s;
}

// Berlekamp-Massey: the shortest error locator Lambda(x) = 1 + L1 x + ... for the syndromes.
std::vector<uint8_t> error_locator(const std::vector<uint8_t>& s) {
  std::vector<uint8_t> c = {1}, b = {1};
  int l = 0, m = 1;
  uint8_t last = 1;
  for (size_t n = 0; n < s.size(); ++n) {
    uint8_t d = s[n];
    for (int i = 1; i <= l && i < static_cast<int>(c.size()); ++i) d ^= mul(c[i], s[n - i]);
    if (d == 0) {
      ++m;
      continue;
    }
    std::vector<uint8_t> t = c;
    uint8_t coef = divide(d, last);
    if (c.size() < b.size() + m) c.resize(b.size() + m, 0);
    for (size_t i = 0; i < b.size(); ++i) c[i + m] ^= mul(coef, b[i]);
    if (2 * l <= static_cast<int>(n)) {
      l = static_cast<int>(n) + 1 - l;
      b = t;
      last = d;
      m = 1;
    } else {
      ++m;
    }
  }
  c.resize(l + 1);
  return c;
}

// One step of the long division of data(x) * x^nsym by g(x): takes the next data byte into the
// running remainder, which is the parity once every byte is in.
inline void divide_step(uint8_t* parity, int nsym, const uint8_t* g, uint8_t byte) {
  const uint8_t* times_coef = field().product[byte ^ parity[0]];
  for (int j = 0; j + 1 < nsym; ++j) parity[j] = parity[j + 1] ^ times_coef[g[j + 1]];
  parity[nsym - 1] = times_coef[g[nsym]];
}

}  // namespace

void rs_encode(const uint8_t* data, size_t k, int nsym, uint8_t* parity) {
  const uint8_t* g = generator(nsym).data();
  std::memset(parity, 0, nsym);
  for (size_t i = 0; i < k; ++i) divide_step(parity, nsym, g, data[i]);
}

int rs_decode(uint8_t* cw, size_t n, int nsym) {
  // Re-encoding is the quick test for an intact codeword: its parity is what it would be given.
  uint8_t expected[255];
  rs_encode(cw, n - nsym, nsym, expected);
  if (std::memcmp(expected, cw + n - nsym, nsym) == 0) return 0;
  bool clean;
  std::vector<uint8_t> s = syndromes(cw, n, nsym, clean);
  if (clean) return 0;
  std::vector<uint8_t> lambda = error_locator(s);
  int errors = static_cast<int>(lambda.size()) - 1;
  if (errors == 0 || 2 * errors > nsym) return -1;

  // Chien search: an error at degree d has locator X = a^d, a root of Lambda at X^-1.
  std::vector<int> degrees;
  for (size_t d = 0; d < n; ++d) {
    if (eval(lambda, alpha_pow(-static_cast<int>(d))) == 0) degrees.push_back(static_cast<int>(d));
  }
  if (static_cast<int>(degrees.size()) != errors) return -1;

  // Forney: Omega = S * Lambda mod x^nsym; e = X * Omega(X^-1) / Lambda'(X^-1) for first root a^0.
  std::vector<uint8_t> omega(nsym, 0);
  for (int i = 0; i < nsym; ++i) {
    for (size_t j = 0; j < lambda.size() && i + j < static_cast<size_t>(nsym); ++j) {
      omega[i + j] ^= mul(s[i], lambda[j]);
    }
  }
  std::vector<uint8_t> derivative;
  for (size_t k = 1; k < lambda.size(); ++k) derivative.push_back((k & 1) ? lambda[k] : 0);
  for (int d : degrees) {
    uint8_t x = alpha_pow(d), x_inv = alpha_pow(-d);
    uint8_t denom = eval(derivative, x_inv);
    if (denom == 0) return -1;
    cw[n - 1 - d] ^= mul(x, divide(eval(omega, x_inv), denom));
  }
  syndromes(cw, n, nsym, clean);
  return clean ? errors : -1;
}

uint64_t rs_codewords(uint64_t blob_bytes, int nsym) {
  if (nsym == 0) return 0;
  uint64_t k = 255 - nsym;
  return blob_bytes / k + (blob_bytes % k != 0);
}

uint64_t rs_parity_bytes(uint64_t blob_bytes, int nsym) {
  return rs_codewords(blob_bytes, nsym) * static_cast<uint64_t>(nsym);
}

namespace {

// Copies codeword j out of (or back into) the interleaved layout; returns its data length.
size_t gather(uint8_t* stored, uint64_t blob, uint64_t count, uint64_t j, int nsym, uint8_t* cw,
              bool back) {
  size_t k = 0;
  for (uint64_t i = j; i < blob; i += count, ++k) {
    if (back)
      stored[i] = cw[k];
    else
      cw[k] = stored[i];
  }
  // The parity continues the blob's rotation, so byte x of the stored data always belongs to
  // codeword x % count, and a burst across the end of the blob is shared out like any other.
  uint64_t first = blob + (j + count - blob % count) % count;
  for (int p = 0; p < nsym; ++p) {
    uint64_t at = first + static_cast<uint64_t>(p) * count;
    if (back)
      stored[at] = cw[k + p];
    else
      cw[k + p] = stored[at];
  }
  return k;
}

}  // namespace

bool rs_protect_streamed(uint64_t blob_bytes, int nsym, const BlobReader& read_blob,
                         const ParityWriter& write_parity) {
  const uint64_t count = rs_codewords(blob_bytes, nsym);
  if (count == 0) return true;
  const uint8_t* g = generator(nsym).data();
  const uint64_t shift = blob_bytes % count;  // the parity continues the blob's rotation
  // Codeword j holds blob bytes j, j + count, j + 2 count, ...: a window of neighbouring
  // codewords reads one run of bytes per row of the blob, and at most 255 rows.
  const uint64_t kWindow = 1 << 16;
  std::vector<uint8_t> remainders(kWindow * nsym), row(kWindow), out(kWindow);
  for (uint64_t first = 0; first < count; first += kWindow) {
    const uint64_t width = std::min(kWindow, count - first);
    std::fill(remainders.begin(), remainders.end(), 0);
    for (uint64_t start = first; start < blob_bytes; start += count) {
      size_t n = static_cast<size_t>(std::min(width, blob_bytes - start));
      if (!read_blob(start, row.data(), n)) return false;
      for (size_t i = 0; i < n; ++i) divide_step(&remainders[i * nsym], nsym, g, row[i]);
    }
    // Parity byte p of codeword j lies at (j - shift) mod count + p * count after the blob: the
    // window's codewords before `shift` wrap to the end of each parity row.
    const uint64_t split = std::clamp(shift, first, first + width) - first;
    for (int p = 0; p < nsym; ++p) {
      for (uint64_t i = 0; i < width; ++i) out[i] = remainders[i * nsym + p];
      uint64_t row_at = static_cast<uint64_t>(p) * count;
      if (split > 0 && !write_parity(row_at + first + count - shift, out.data(), split)) {
        return false;
      }
      if (split < width &&
          !write_parity(row_at + first + split - shift, out.data() + split, width - split)) {
        return false;
      }
    }
  }
  return true;
}

void rs_protect(uint8_t* stored, uint64_t blob_bytes, int nsym) {
  rs_protect_streamed(
      blob_bytes, nsym,
      [stored](uint64_t at, uint8_t* out, size_t n) {
        std::memcpy(out, stored + at, n);
        return true;
      },
      [parity = stored + blob_bytes](uint64_t at, const uint8_t* in, size_t n) {
        std::memcpy(parity + at, in, n);
        return true;
      });
}

long long rs_repair(uint8_t* stored, uint64_t blob_bytes, int nsym) {
  uint64_t count = rs_codewords(blob_bytes, nsym);
  uint8_t cw[255];
  long long fixed = 0;
  for (uint64_t j = 0; j < count; ++j) {
    size_t k = gather(stored, blob_bytes, count, j, nsym, cw, false);
    int n = rs_decode(cw, k + nsym, nsym);
    if (n < 0) return -1;
    if (n > 0) {
      gather(stored, blob_bytes, count, j, nsym, cw, true);
      fixed += n;
    }
  }
  return fixed;
}

}  // namespace zolvo
