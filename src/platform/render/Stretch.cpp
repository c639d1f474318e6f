#include "platform/render/Stretch.h"

#include <cstddef>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int ONE = 128;  // a weight of 1 in 7 bits

// The source pixel left of (or above) each output pixel's centre and the
// weight of the one after it.
void mapAxis(int from, int to, int* index, int* weight) {
  int64_t step = (int64_t(from) << 16) / to;
  int64_t at = ((int64_t(1) << 15) * from + to / 2) / to - (1 << 15);
  for (int i = 0; i < to; ++i, at += step) {
    if (at < 0)
      index[i] = 0, weight[i] = 0;
    else if (int(at >> 16) > from - 2)
      index[i] = from - 2, weight[i] = ONE;
    else
      index[i] = int(at >> 16), weight[i] = int(at >> 9 & (ONE - 1));
  }
}

}  // namespace

bool stretchLinear(const uint32_t* src, int w, int h, int pitch, uint32_t* dst, int dw, int dh,
                   int dstPitch) {
  if (w < 2 || h < 2 || dw <= 0 || dh <= 0) return false;
  std::vector<int> xi(dw), xw(dw), yi(dh), yw(dh);
  mapAxis(w, dw, xi.data(), xw.data());
  mapAxis(h, dh, yi.data(), yw.data());
  // The columns read, each channel of the two rows blended (15 bits).
  const int c0 = xi[0] * 4, c1 = (xi[dw - 1] + 2) * 4;
  std::vector<uint16_t> row(size_t(w) * 4 + 8);
  std::vector<uint32_t> pair(dw);  // each column's two weights, as 16-bit halves
  for (int x = 0; x < dw; ++x) pair[x] = uint32_t(xw[x]) << 16 | uint32_t(ONE - xw[x]);
  for (int y = 0; y < dh; ++y) {
    const auto* r0 = reinterpret_cast<const uint8_t*>(src) + size_t(yi[y]) * pitch;
    const uint8_t* r1 = r0 + pitch;
    const int wy = yw[y];
    int k = c0;
#if defined(__SSE2__)
    const __m128i a0 = _mm_set1_epi16(short(ONE - wy)), a1 = _mm_set1_epi16(short(wy));
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= c1; k += 16) {
      __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + k));
      __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + k));
      __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), a0),
                                 _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), a1));
      __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), a0),
                                 _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), a1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row.data() + k), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row.data() + k + 8), hi);
    }
#endif
    for (; k < c1; ++k) row[k] = uint16_t(r0[k] * (ONE - wy) + r1[k] * wy);
    auto* out = reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(dst) + size_t(y) * dstPitch);
    const uint16_t* blended = row.data();
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time: a pixel's two columns are eight adjacent
    // halves, paired channel by channel and multiplied by their weights.
    auto one = [&](int i) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blended + size_t(xi[i]) * 4));
      __m128i p = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
      return _mm_srli_epi32(_mm_madd_epi16(p, _mm_set1_epi32(int(pair[i]))), 14);
    };
    for (; x + 4 <= dw; x += 4) {
      __m128i a = _mm_packs_epi32(one(x), one(x + 1)), b = _mm_packs_epi32(one(x + 2), one(x + 3));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(a, b));
    }
#endif
    for (; x < dw; ++x) {
      const uint16_t* p = blended + size_t(xi[x]) * 4;
      uint32_t px = 0;
      for (int c = 0; c < 4; ++c)
        px |= uint32_t((p[c] * (ONE - xw[x]) + p[c + 4] * xw[x]) >> 14) << (8 * c);
      out[x] = px;
    }
  }
  return true;
}
