/*
 * Combines a row of 32-bit source pixels, alpha in the top byte, into a destination row: straight
 * or premultiplied blending, adding, multiplying, and forms of these that first scale the source
 * by one colour. Beside the scalar pixel functions stand vector versions taking four or eight
 * pixels; the row templates leave the last few pixels to the scalar ones, so the two have to round
 * alike. The preprocessor picks x86, NEON or plain code, and on x86 the flag in avx2Chosen decides
 * between AVX2 and SSE2 where both exist. Modulated adding, and modulated blending on the vector
 * paths, fill a small buffer and pass it to the matching unmodulated row function.
 */
#include "platform/render/Blend.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Where this is not defined, the #if tests below read it as 0.
#define ONDRIX_X86 1
#elif defined(__aarch64__)
#include <arm_neon.h>
#define ONDRIX_NEON 1
#endif

namespace {

// Lays a straight source pixel s over t: each colour channel is s × a >> 8 plus t × (255 − a) >>
// 8. With a = 128, a source channel of 200 over 100 gives 100 + 49 = 149.
inline uint32_t blendPixel(uint32_t s, uint32_t t) {
  uint32_t a = s >> 24, k = 255 - a;
  // Red and blue side by side, then green and alpha: no product leaves its
  // 16 bits, no sum passes 254.
  uint32_t rb = ((s & 0xFF00FF) * a >> 8 & 0xFF00FF) + ((t & 0xFF00FF) * k >> 8 & 0xFF00FF);
  // 255 × a >> 8 equals a − 1 for every a from 1 to 255, so the source's alpha needs no multiply.
  // At a = 0 the subtraction wraps, but then the return below yields t and drops v.
  uint32_t ga = ((s >> 8 & 0xFF) * a >> 8 | (a - 1) << 16) +  // alpha: a × 255 >> 8
                ((t >> 8 & 0xFF00FF) * k >> 8 & 0xFF00FF);
  uint32_t v = rb | ga << 8;
  // The shifts divide by 256, not 255, so a channel of 255 at a = 255 would come out as 254. Both
  // ends are therefore returned exactly, and the vector versions have to make the same exception.
  return a == 0 ? t : a == 255 ? s : v;
}

// Each of the four channels through f(source channel, destination channel).
template <class F>
inline uint32_t perChannel(uint32_t s, uint32_t d, F f) {
  uint32_t out = 0;
  // The clamp keeps a large sum from spilling into the next channel's bits: 200 + 100 gives 255,
  // not 300.
  for (int shift = 0; shift < 32; shift += 8)
    out |= std::min(255u, f(s >> shift & 0xFF, d >> shift & 0xFF)) << shift;
  return out;
}

// Runs of 16 wholly transparent or wholly opaque pixels (most of a picture)
// are skipped or copied: the test costs less than the pixels.
constexpr int RUN = 16;
enum class RunKind { Bare, Opaque, Mixed };
// Which runs are bare: of straight pixels, those of alpha 0; of
// premultiplied ones, those wholly 0 (none of the others is left alone).
enum class Runs { None, Straight, Premultiplied };
template <Runs runs>
inline RunKind kindOf(const uint32_t* s) {
  // A premultiplied pixel of alpha 0 may still hold colour, which blending adds to the
  // destination. Such a run can be skipped only when whole words are 0, while for straight pixels
  // the alpha byte alone decides.
  constexpr uint32_t bare = runs == Runs::Straight ? 0xFF000000u : 0xFFFFFFFFu;
  uint32_t all = 0xFFFFFFFF, any = 0;
  // The OR shows whether any pixel has a bit of the mask set, the AND whether every alpha is 255.
  // All 16 pixels are read, so the caller must have a full run left.
  for (int i = 0; i < RUN; ++i) all &= s[i], any |= s[i];
  return (any & bare) == 0 ? RunKind::Bare : all >> 24 == 0xFF ? RunKind::Opaque : RunKind::Mixed;
}

#if ONDRIX_X86
// x / 255, truncated, for any 16-bit product of two bytes.
inline __m128i div255(__m128i x) {
  // Adding x >> 8 and 1 before the shift corrects the division by 256: 255 becomes 256 and gives
  // 1, while 254 becomes 255 and gives 0. The largest product, 65025, becomes 65280, which still
  // fits 16 bits.
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), _mm_set1_epi16(1)),
                        8);
}
// Each pixel's alpha in all four of its 16-bit channels.
inline __m128i alphas(__m128i px16) {
  // Once bytes are widened, lane 3 of every group of four holds the alpha. The selector 0xFF takes
  // lane 3 four times, first for the low pixel and then for the high one.
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
}

// Four pixels with blendRow's arithmetic.
inline __m128i blend4(__m128i s, __m128i t) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  auto half = [&](__m128i s16, __m128i t16) {
    __m128i a = alphas(s16);
    // The alpha lane is multiplied by 255 instead of a, which gives the a − 1 of blendPixel;
    // multiplying by a there would square the alpha.
    __m128i m = _mm_or_si128(_mm_andnot_si128(alphaLane, a), alphaLane);  // a a a 255
    __m128i ps = _mm_srli_epi16(_mm_mullo_epi16(s16, m), 8);
    __m128i pt = _mm_srli_epi16(_mm_mullo_epi16(t16, _mm_sub_epi16(full, a)), 8);
    return _mm_add_epi16(ps, pt);
  };
  __m128i v = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(t, zero)),
                               half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(t, zero)));
  const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
  __m128i a = _mm_and_si128(s, amask);
  __m128i bare = _mm_cmpeq_epi32(a, zero), opaque = _mm_cmpeq_epi32(a, amask);
  // Comparing the masked alphas gives all ones or all zeros for each pixel, and these masks
  // select: t where the source is bare, s where it is opaque, the computed v elsewhere.
  v = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(bare, opaque), v), _mm_and_si128(bare, t));
  return _mm_or_si128(v, _mm_and_si128(opaque, s));
}

// Computes s + t × (255 − a) / 255 in 16-bit lanes, where a sum may reach 510. The saturating pack
// brings it back to 255, as the clamp in perChannel does for the scalar form.
inline __m128i premultiplied4(__m128i s, __m128i t) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  auto half = [&](__m128i s16, __m128i t16) {
    __m128i k = _mm_sub_epi16(full, alphas(s16));
    return _mm_add_epi16(s16, div255(_mm_mullo_epi16(t16, k)));
  };
  return _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(t, zero)),
                          half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(t, zero)));
}

inline __m128i multiply4(__m128i f, __m128i t) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_packus_epi16(
      div255(_mm_mullo_epi16(_mm_unpacklo_epi8(f, zero), _mm_unpacklo_epi8(t, zero))),
      div255(_mm_mullo_epi16(_mm_unpackhi_epi8(f, zero), _mm_unpackhi_epi8(t, zero))));
}

inline __m128i add4(__m128i s, __m128i t) { return _mm_adds_epu8(s, t); }

// Four straight pixels modulated by m (its channels in each pixel's) and
// premultiplied.
inline __m128i modulate4(__m128i s, __m128i m) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  auto half = [&](__m128i s16, __m128i m16) {
    __m128i c = div255(_mm_mullo_epi16(s16, m16));
    // The first product scales all four channels by m; the second multiplies the colours by the
    // new alpha. The alpha lane gets 255 there, and so passes through unchanged.
    __m128i a = _mm_or_si128(_mm_andnot_si128(alphaLane, alphas(c)), alphaLane);
    return div255(_mm_mullo_epi16(c, a));
  };
  return _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(m, zero)),
                          half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(m, zero)));
}

// Four straight pixels modulated by m, multiplied into t as SDL multiplies:
// t × (c + 255 − a) / 255 is t + t × (c − a) / 255 (floored), the product
// of either sign kept within 16 bits; t's alpha kept.
inline __m128i multiplyModulated4(__m128i s, __m128i m, __m128i t) {
  const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi16(254);
  auto half = [&](__m128i s16, __m128i m16, __m128i t16) {
    __m128i c = div255(_mm_mullo_epi16(s16, m16));
    // The difference may have either sign, so its positive and negative parts are handled apart.
    // With t = 100, c = 50 and alpha 60 it is −10: down is (1000 + 254) / 255 = 4 and the result
    // 96. The bias of 254 rounds the subtracted part up, which is what flooring the whole quotient
    // needs.
    __m128i g = _mm_sub_epi16(c, alphas(c));
    __m128i up = div255(_mm_mullo_epi16(t16, _mm_max_epi16(g, zero)));
    __m128i down = div255(
        _mm_add_epi16(_mm_mullo_epi16(t16, _mm_max_epi16(_mm_sub_epi16(zero, g), zero)), bias));
    return _mm_sub_epi16(_mm_add_epi16(t16, up), down);
  };
  __m128i v = _mm_packus_epi16(
      half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(m, zero), _mm_unpacklo_epi8(t, zero)),
      half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(m, zero), _mm_unpackhi_epi8(t, zero)));
  const __m128i amask = _mm_set1_epi32(int(0xFF000000u));
  return _mm_or_si128(_mm_andnot_si128(amask, v), _mm_and_si128(amask, t));
}

// Rows may start at any pixel, so loads and stores use the unaligned forms.
inline __m128i load(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Rows four pixels at a time through op, runs of 16 bare or opaque source
// pixels skipped or copied (as runs says), the rest pixel by pixel.
template <Runs runs, auto op, auto tail>
inline void rowSse2(const uint32_t* s, uint32_t* d, int n) {
  // The three loops share x, each going on where the last one stopped: 23 pixels are one run of
  // 16, one step of 4 and three single pixels.
  int x = 0;
  for (; x + RUN <= n; x += RUN) {
    if (runs != Runs::None) {
      RunKind kind = kindOf<runs>(s + x);
      if (kind == RunKind::Bare) continue;
      if (kind == RunKind::Opaque) {
        // Copying gives what op would, since at alpha 255 nothing of the destination remains.
        // memcpy requires that the two runs do not overlap.
        std::memcpy(d + x, s + x, RUN * 4);
        continue;
      }
    }
    for (int i = 0; i < RUN; i += 4) store(d + x + i, op(load(s + x + i), load(d + x + i)));
  }
  for (; x + 4 <= n; x += 4) store(d + x, op(load(s + x), load(d + x)));
  for (; x < n; ++x) d[x] = tail(s[x], d[x]);
}

// The same eight pixels at a time, each half of a 256-bit lane as above;
// only called where the processor has AVX2.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
inline __m256i div255(__m256i x) {
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), _mm256_set1_epi16(1)), 8);
}
inline __m256i alphas(__m256i px16) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px16, 0xFF), 0xFF);
}
inline __m256i blend8(__m256i s, __m256i t) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
  // Sets 255 in the top 16-bit lane of every 64-bit group, which is where the alpha of a widened
  // pixel lies.
  const __m256i alphaLane = _mm256_set1_epi64x(int64_t(0x00FF000000000000ull));
  auto half = [&](__m256i s16, __m256i t16) {
    __m256i a = alphas(s16);
    __m256i m = _mm256_or_si256(_mm256_andnot_si256(alphaLane, a), alphaLane);
    __m256i ps = _mm256_srli_epi16(_mm256_mullo_epi16(s16, m), 8);
    __m256i pt = _mm256_srli_epi16(_mm256_mullo_epi16(t16, _mm256_sub_epi16(full, a)), 8);
    return _mm256_add_epi16(ps, pt);
  };
  // The unpack and pack instructions work within each 128-bit half, so packing undoes exactly the
  // split made by unpacking and the pixels keep their order without a permute.
  __m256i v =
      _mm256_packus_epi16(half(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(t, zero)),
                          half(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(t, zero)));
  const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
  __m256i a = _mm256_and_si256(s, amask);
  // The comparison fills all four bytes of a matching pixel, so the bytewise blendv replaces whole
  // pixels: bare ones by t, then opaque ones by s.
  v = _mm256_blendv_epi8(v, t, _mm256_cmpeq_epi32(a, zero));
  return _mm256_blendv_epi8(v, s, _mm256_cmpeq_epi32(a, amask));
}
inline __m256i premultiplied8(__m256i s, __m256i t) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
  auto half = [&](__m256i s16, __m256i t16) {
    __m256i k = _mm256_sub_epi16(full, alphas(s16));
    return _mm256_add_epi16(s16, div255(_mm256_mullo_epi16(t16, k)));
  };
  return _mm256_packus_epi16(half(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(t, zero)),
                             half(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(t, zero)));
}
inline __m256i multiply8(__m256i f, __m256i t) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_packus_epi16(
      div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(f, zero), _mm256_unpacklo_epi8(t, zero))),
      div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(f, zero), _mm256_unpackhi_epi8(t, zero))));
}
inline __m256i add8(__m256i s, __m256i t) { return _mm256_adds_epu8(s, t); }
inline __m256i load8(const uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void store8(uint32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
// Tests 16 pixels' alpha in two vector steps.
template <Runs runs>
inline RunKind kindOf8(const uint32_t* s) {
  const __m256i amask = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i bare = _mm256_set1_epi32(int(runs == Runs::Straight ? 0xFF000000u : 0xFFFFFFFFu));
  __m256i p = load8(s), q = load8(s + 8);
  // testz is true when the OR of both vectors shares no bit with the mask, the same test as (any &
  // bare) == 0 in kindOf.
  if (_mm256_testz_si256(_mm256_or_si256(p, q), bare)) return RunKind::Bare;
  __m256i a = _mm256_and_si256(p, amask), b = _mm256_and_si256(q, amask);
  __m256i both = _mm256_and_si256(_mm256_cmpeq_epi32(a, amask), _mm256_cmpeq_epi32(b, amask));
  // movemask collects one bit for each of the 32 bytes, so −1 means that all 16 alphas were 255.
  return _mm256_movemask_epi8(both) == -1 ? RunKind::Opaque : RunKind::Mixed;
}
// As rowSse2, with op4 taking a remaining group of four: 31 pixels are one run of 16, one step of
// 8, one of 4 and three through tail. op4 and tail must round as op does, or a row's end would
// differ from its middle.
template <Runs runs, auto op, auto op4, auto tail>
inline void rowAvx2(const uint32_t* s, uint32_t* d, int n) {
  int x = 0;
  for (; x + RUN <= n; x += RUN) {
    if (runs != Runs::None) {
      RunKind kind = kindOf8<runs>(s + x);
      if (kind == RunKind::Bare) continue;
      if (kind == RunKind::Opaque) {
        store8(d + x, load8(s + x)), store8(d + x + 8, load8(s + x + 8));
        continue;
      }
    }
    store8(d + x, op(load8(s + x), load8(d + x)));
    store8(d + x + 8, op(load8(s + x + 8), load8(d + x + 8)));
  }
  for (; x + 8 <= n; x += 8) store8(d + x, op(load8(s + x), load8(d + x)));
  for (; x + 4 <= n; x += 4) store(d + x, op4(load(s + x), load(d + x)));
  for (; x < n; ++x) d[x] = tail(s[x], d[x]);
}
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

#if ONDRIX_NEON
inline uint8x8_t div255(uint16x8_t x) {
  // The narrowing shift divides and returns to bytes in one step; a product of two bytes gives at
  // most 255, so nothing is cut off.
  return vshrn_n_u16(vaddq_u16(vaddq_u16(x, vshrq_n_u16(x, 8)), vdupq_n_u16(1)), 8);
}
// Four pixels: each one's alpha in all its bytes, and 255 − alpha.
inline uint8x16_t alphas(uint8x16_t s) {
  // Multiplying by 0x01010101 repeats the alpha in every byte of its pixel: 0x80 becomes
  // 0x80808080.
  return vreinterpretq_u8_u32(vmulq_n_u32(vshrq_n_u32(vreinterpretq_u32_u8(s), 24), 0x01010101u));
}
inline uint8x16_t blend4(uint8x16_t s, uint8x16_t t) {
  uint8x16_t a = alphas(s);
  uint8x16_t m = vorrq_u8(a, vreinterpretq_u8_u32(vdupq_n_u32(0xFF000000u)));  // a a a 255
  uint8x16_t k = vmvnq_u8(a);
  auto half = [](uint8x8_t s8, uint8x8_t m8, uint8x8_t t8, uint8x8_t k8) {
    // Each product is shifted down before the addition, as in blendPixel. The factors for one
    // channel are a or 255 with 255 − a, so the two parts fit a byte and the plain add cannot
    // wrap.
    return vadd_u8(vshrn_n_u16(vmull_u8(s8, m8), 8), vshrn_n_u16(vmull_u8(t8, k8), 8));
  };
  uint8x16_t v =
      vcombine_u8(half(vget_low_u8(s), vget_low_u8(m), vget_low_u8(t), vget_low_u8(k)),
                  half(vget_high_u8(s), vget_high_u8(m), vget_high_u8(t), vget_high_u8(k)));
  uint32x4_t alpha = vshrq_n_u32(vreinterpretq_u32_u8(s), 24);
  uint32x4_t bare = vceqq_u32(alpha, vdupq_n_u32(0)), opaque = vceqq_u32(alpha, vdupq_n_u32(255));
  // vbsl takes its second argument where the mask is set: t for bare pixels here, then s for
  // opaque ones on the next line.
  uint32x4_t out = vbslq_u32(bare, vreinterpretq_u32_u8(t), vreinterpretq_u32_u8(v));
  return vreinterpretq_u8_u32(vbslq_u32(opaque, vreinterpretq_u32_u8(s), out));
}
inline uint8x16_t premultiplied4(uint8x16_t s, uint8x16_t t) {
  uint8x16_t k = vmvnq_u8(alphas(s));
  uint8x16_t q = vcombine_u8(div255(vmull_u8(vget_low_u8(t), vget_low_u8(k))),
                             div255(vmull_u8(vget_high_u8(t), vget_high_u8(k))));
  // The saturating add stands in for the scalar clamp, needed when a source colour is larger than
  // its alpha allows.
  return vqaddq_u8(s, q);
}
inline uint8x16_t multiply4(uint8x16_t f, uint8x16_t t) {
  return vcombine_u8(div255(vmull_u8(vget_low_u8(f), vget_low_u8(t))),
                     div255(vmull_u8(vget_high_u8(f), vget_high_u8(t))));
}
inline uint8x16_t add4(uint8x16_t s, uint8x16_t t) { return vqaddq_u8(s, t); }
inline uint8x16_t modulate4(uint8x16_t s, uint8x16_t m) {
  uint8x16_t c = vcombine_u8(div255(vmull_u8(vget_low_u8(s), vget_low_u8(m))),
                             div255(vmull_u8(vget_high_u8(s), vget_high_u8(m))));
  // Forcing the alpha byte of the factor to 255 lets the second product leave alpha as it is while
  // the colours are premultiplied.
  uint8x16_t a = vorrq_u8(alphas(c), vreinterpretq_u8_u32(vdupq_n_u32(0xFF000000u)));
  return vcombine_u8(div255(vmull_u8(vget_low_u8(c), vget_low_u8(a))),
                     div255(vmull_u8(vget_high_u8(c), vget_high_u8(a))));
}
template <Runs runs, auto op, auto tail>
inline void rowNeon(const uint32_t* s, uint32_t* d, int n) {
  auto ld = [](const uint32_t* p) { return vreinterpretq_u8_u32(vld1q_u32(p)); };
  auto st = [](uint32_t* p, uint8x16_t v) { vst1q_u32(p, vreinterpretq_u32_u8(v)); };
  int x = 0;
  for (; x + RUN <= n; x += RUN) {
    if (runs != Runs::None) {
      RunKind kind = kindOf<runs>(s + x);
      if (kind == RunKind::Bare) continue;
      if (kind == RunKind::Opaque) {
        std::memcpy(d + x, s + x, RUN * 4);
        continue;
      }
    }
    for (int i = 0; i < RUN; i += 4) st(d + x + i, op(ld(s + x + i), ld(d + x + i)));
  }
  for (; x + 4 <= n; x += 4) st(d + x, op(ld(s + x), ld(d + x)));
  for (; x < n; ++x) d[x] = tail(s[x], d[x]);
}
#endif

// For a source channel of 100 at alpha 128 over 200, k is 127 and the result 100 + 99 = 199. An
// opaque destination stays opaque, as 128 + 127 is 255.
uint32_t premultipliedPixel(uint32_t s, uint32_t d) {
  uint32_t k = 255 - (s >> 24);
  return perChannel(s, d, [k](uint32_t sc, uint32_t dc) { return sc + k * dc / 255; });
}
// Takes a straight pixel and returns a premultiplied one. Alpha 128 under a modulating alpha of
// 128 gives 64; a colour of 200 modulated by 255 stays 200 and ends as 200 × 64 / 255 = 50. Both
// divisions truncate in the same order as in modulate4.
uint32_t modulatedPixel(uint32_t s, uint32_t m) {
  uint32_t a = (s >> 24) * (m >> 24) / 255, out = a << 24;
  for (int shift = 0; shift < 24; shift += 8)
    out |= ((s >> shift & 0xFF) * (m >> shift & 0xFF) / 255) * a / 255 << shift;
  return out;
}
// Only the colours are summed; the alpha of the sum is masked off and the destination's put back.
uint32_t addPixel(uint32_t s, uint32_t d) {
  return (perChannel(s, d, [](uint32_t sc, uint32_t dc) { return sc + dc; }) & 0xFFFFFF) |
         (d & 0xFF000000u);
}
uint32_t multiplyPixel(uint32_t f, uint32_t d) {
  return perChannel(f, d, [](uint32_t fc, uint32_t dc) { return fc * dc / 255; });
}

#if ONDRIX_X86
// The processor is asked once, on the first call. The reference lets chooseBlendPath overwrite the
// answer for later rows; as this is a plain bool, that must not happen while another thread draws.
bool& avx2Chosen() {
  static bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
bool hasAvx2() { return avx2Chosen(); }
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
// These wrappers are compiled for AVX2 so that the helpers above can be inlined into them. Their
// callers are not, and must ask hasAvx2 first: a processor without AVX2 would stop at an illegal
// instruction.
void blendAvx2(const uint32_t* s, uint32_t* d, int n) {
  rowAvx2<Runs::Straight, blend8, blend4, blendPixel>(s, d, n);
}
void premultipliedAvx2(const uint32_t* s, uint32_t* d, int n) {
  rowAvx2<Runs::Premultiplied, premultiplied8, premultiplied4, premultipliedPixel>(s, d, n);
}
void addAvx2(const uint32_t* s, uint32_t* d, int n) {
  // No runs are skipped or copied: a source of alpha 0 still adds its colours, and an opaque one
  // does not replace what lies below.
  rowAvx2<Runs::None, add8, add4, addPixel>(s, d, n);
}
void fillAvx2(uint32_t* d, uint32_t c, int n) {
  const __m256i v = _mm256_set1_epi32(int(c));
  int x = 0;
  for (; x + 8 <= n; x += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), v);
  for (; x < n; ++x) d[x] = c;
}
void multiplyAvx2(const uint32_t* s, uint32_t* d, int n) {
  // Here too every pixel is computed, because an opaque factor still has to be multiplied with the
  // destination.
  rowAvx2<Runs::None, multiply8, multiply4, multiplyPixel>(s, d, n);
}
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

}  // namespace

namespace blendplain {

// __restrict is the caller's promise that the rows do not overlap, which also covers the memcpy.
// The run tests change only the speed, as blendPixel itself returns t at alpha 0 and s at 255.
void blendRow(const uint32_t* __restrict source, uint32_t* __restrict destination, int count) {
  int x = 0;
  for (; x + RUN <= count; x += RUN) {
    RunKind kind = kindOf<Runs::Straight>(source + x);
    if (kind == RunKind::Bare) continue;
    if (kind == RunKind::Opaque) {
      std::memcpy(destination + x, source + x, RUN * 4);
      continue;
    }
    for (int i = 0; i < RUN; ++i)
      destination[x + i] = blendPixel(source[x + i], destination[x + i]);
  }
  for (; x < count; ++x) destination[x] = blendPixel(source[x], destination[x]);
}

void blendPremultipliedRow(const uint32_t* source, uint32_t* destination, int count) {
  // No run test is needed for the right result: a source of 0 gives k = 255, and 255 × dc / 255 is
  // dc again.
  for (int x = 0; x < count; ++x) destination[x] = premultipliedPixel(source[x], destination[x]);
}

void blendModulatedRow(const uint32_t* source, uint32_t* destination, int count, uint32_t mod) {
  for (int x = 0; x < count; ++x)
    destination[x] = premultipliedPixel(modulatedPixel(source[x], mod), destination[x]);
}

void addRow(const uint32_t* source, uint32_t* destination, int count) {
  for (int x = 0; x < count; ++x) destination[x] = addPixel(source[x], destination[x]);
}

void multiplyRow(const uint32_t* factors, uint32_t* destination, int count) {
  for (int x = 0; x < count; ++x) destination[x] = multiplyPixel(factors[x], destination[x]);
}

}  // namespace blendplain

namespace {
// Each pixel prepared a chunk at a time into a row that stays in cache,
// then drawn by finish.
template <class Prepare, class Finish>
inline void preparedChunks(const uint32_t* s, uint32_t* d, int n, Prepare prepare, Finish finish) {
  // The buffer keeps the source row unchanged and holds 1024 bytes whatever the row's length: 600
  // pixels go through it as 256, 256 and 88.
  constexpr int CHUNK = 256;
  alignas(32) uint32_t row[CHUNK];
  for (int x = 0; x < n; x += CHUNK) {
    int k = std::min(CHUNK, n - x);
    for (int i = 0; i < k; ++i) row[i] = prepare(s[x + i]);
    finish(row, d + x, k);
  }
}
}  // namespace

void addModulatedRow(const uint32_t* s, uint32_t* d, int n, uint32_t mod) {
  // Clearing the alpha after modulating means that the add contributes 0 to the destination's
  // alpha, which therefore stays as it was. The colours are already premultiplied by then.
  preparedChunks(
      s, d, n, [mod](uint32_t p) { return modulatedPixel(p, mod) & 0xFFFFFF; }, addRow);
}
namespace {
// Computes d × (c + 255 − a) / 255 and keeps the alpha of t. c is not premultiplied and may exceed
// a, hence the clamp: c = 200, a = 100 and d = 200 give 278, held to 255. With c = 50, a = 60 and
// d = 100 the result is 96, as in multiplyModulated4.
uint32_t multiplyModulatedPixel(uint32_t p, uint32_t t, uint32_t mod) {
  uint32_t a = (p >> 24) * (mod >> 24) / 255, out = t & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t c = (p >> shift & 0xFF) * (mod >> shift & 0xFF) / 255, d = t >> shift & 0xFF;
    out |= std::min(255u, (c * d + d * (255 - a)) / 255) << shift;
  }
  return out;
}
}  // namespace

namespace blendplain {
void multiplyModulatedRow(const uint32_t* s, uint32_t* d, int n, uint32_t mod) {
  for (int x = 0; x < n; ++x) d[x] = multiplyModulatedPixel(s[x], d[x], mod);
}
}  // namespace blendplain

void multiplyModulatedRow(const uint32_t* s, uint32_t* d, int n, uint32_t mod) {
  // Without the x86 block x is still 0 at the last loop, which then takes the whole row pixel by
  // pixel.
  int x = 0;
#if ONDRIX_X86
  const __m128i m = _mm_set1_epi32(int(mod));
  for (; x + 4 <= n; x += 4) store(d + x, multiplyModulated4(load(s + x), m, load(d + x)));
#endif
  for (; x < n; ++x) d[x] = multiplyModulatedPixel(s[x], d[x], mod);
}

namespace {
// Modulated a chunk at a time into a premultiplied row that stays in cache.
template <class Modulate>
inline void modulatedChunks(const uint32_t* s, uint32_t* d, int n, uint32_t mod,
                            Modulate modulate) {
  constexpr int CHUNK = 256;
  alignas(32) uint32_t row[CHUNK];
  for (int x = 0; x < n; x += CHUNK) {
    int k = std::min(CHUNK, n - x), i = 0;
    // modulate writes four pixels at a time and must use the same colour as mod, which the scalar
    // loop after it applies. As 256 is a multiple of 4, only the last chunk can leave pixels for
    // that loop.
    for (; i + 4 <= k; i += 4) modulate(s + x + i, row + i);
    for (; i < k; ++i) row[i] = modulatedPixel(s[x + i], mod);
    // On x86 this call looks at the AVX2 flag itself, so the blending may use AVX2 although the
    // modulating is done four pixels at a time.
    blendPremultipliedRow(row, d + x, k);
  }
}
}  // namespace

#if ONDRIX_X86
void blendModulatedRow(const uint32_t* s, uint32_t* d, int n, uint32_t mod) {
  const __m128i m = _mm_set1_epi32(int(mod));
  modulatedChunks(s, d, n, mod,
                  [m](const uint32_t* from, uint32_t* to) { store(to, modulate4(load(from), m)); });
}
void blendRow(const uint32_t* s, uint32_t* d, int n) {
  if (hasAvx2()) return blendAvx2(s, d, n);
  rowSse2<Runs::Straight, blend4, blendPixel>(s, d, n);
}
void blendPremultipliedRow(const uint32_t* s, uint32_t* d, int n) {
  if (hasAvx2()) return premultipliedAvx2(s, d, n);
  rowSse2<Runs::Premultiplied, premultiplied4, premultipliedPixel>(s, d, n);
}
void addRow(const uint32_t* s, uint32_t* d, int n) {
  if (hasAvx2()) return addAvx2(s, d, n);
  rowSse2<Runs::None, add4, addPixel>(s, d, n);
}
void multiplyRow(const uint32_t* f, uint32_t* d, int n) {
  if (hasAvx2()) return multiplyAvx2(f, d, n);
  rowSse2<Runs::None, multiply4, multiplyPixel>(f, d, n);
}
void fillRow(uint32_t* d, uint32_t c, int n) {
  if (hasAvx2()) return fillAvx2(d, c, n);
  const __m128i v = _mm_set1_epi32(int(c));
  int x = 0;
  for (; x + 4 <= n; x += 4) store(d + x, v);
  for (; x < n; ++x) d[x] = c;
}
const char* blendPath() { return hasAvx2() ? "AVX2" : "SSE2"; }
// Gives true only when the named path is now in use. An unknown name, or AVX2 on a processor
// without it, changes nothing and gives false. path must not be null, as string_view measures its
// length.
bool chooseBlendPath(const char* path) {
  std::string_view p = path;
  if (p == "AVX2" && __builtin_cpu_supports("avx2")) return avx2Chosen() = true;
  // The assignment yields the false it stored, and the negation turns that into the true that
  // reports success.
  if (p == "SSE2") return !(avx2Chosen() = false);
  return false;
}
#elif ONDRIX_NEON
void blendModulatedRow(const uint32_t* s, uint32_t* d, int n, uint32_t mod) {
  const uint8x16_t m = vreinterpretq_u8_u32(vdupq_n_u32(mod));
  modulatedChunks(s, d, n, mod, [m](const uint32_t* from, uint32_t* to) {
    vst1q_u32(to, vreinterpretq_u32_u8(modulate4(vreinterpretq_u8_u32(vld1q_u32(from)), m)));
  });
}
void blendRow(const uint32_t* s, uint32_t* d, int n) {
  rowNeon<Runs::Straight, blend4, blendPixel>(s, d, n);
}
void blendPremultipliedRow(const uint32_t* s, uint32_t* d, int n) {
  rowNeon<Runs::Premultiplied, premultiplied4, premultipliedPixel>(s, d, n);
}
void addRow(const uint32_t* s, uint32_t* d, int n) { rowNeon<Runs::None, add4, addPixel>(s, d, n); }
void multiplyRow(const uint32_t* f, uint32_t* d, int n) {
  rowNeon<Runs::None, multiply4, multiplyPixel>(f, d, n);
}
void fillRow(uint32_t* d, uint32_t c, int n) {
  const uint32x4_t v = vdupq_n_u32(c);
  int x = 0;
  for (; x + 4 <= n; x += 4) vst1q_u32(d + x, v);
  for (; x < n; ++x) d[x] = c;
}
const char* blendPath() { return "NEON"; }
// There is one path in this build, so the call confirms its name and switches nothing.
bool chooseBlendPath(const char* path) { return std::string_view(path) == "NEON"; }
#else
// With neither vector set, the public functions forward to blendplain, and modulated blending goes
// pixel by pixel without the chunk buffer.
void blendModulatedRow(const uint32_t* s, uint32_t* d, int n, uint32_t mod) {
  blendplain::blendModulatedRow(s, d, n, mod);
}
void blendRow(const uint32_t* s, uint32_t* d, int n) { blendplain::blendRow(s, d, n); }
void blendPremultipliedRow(const uint32_t* s, uint32_t* d, int n) {
  blendplain::blendPremultipliedRow(s, d, n);
}
void addRow(const uint32_t* s, uint32_t* d, int n) { blendplain::addRow(s, d, n); }
void multiplyRow(const uint32_t* f, uint32_t* d, int n) { blendplain::multiplyRow(f, d, n); }
void fillRow(uint32_t* d, uint32_t c, int n) { std::fill_n(d, n, c); }
const char* blendPath() { return "none"; }
bool chooseBlendPath(const char* path) { return std::string_view(path) == "none"; }
#endif
