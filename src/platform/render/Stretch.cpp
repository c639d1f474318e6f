/*
 * Scales 32-bit pixels bilinearly in integer arithmetic. The LinearStretch constructor works out
 * which pair of source pixels an output column or row reads and with what weights; row() then
 * blends two source rows into a scratch row and mixes pairs of its columns into the output.
 * stretchLinear runs this over a whole picture, drawStretched over a clipped area with fading and
 * blending. ok() must be true before row() is called, since a refused size leaves the tables
 * empty.
 */
#include "platform/render/Stretch.h"

#include "platform/render/Blend.h"

#include <cstddef>
#include <cstring>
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
  // Half a step less half a source pixel, in 16.16. From 2 pixels to 4, the step is 0.5 and at
  // starts at -0.25, giving weights 0, 32, 96 and 128, all on index 0.
  int64_t at = ((int64_t(1) << 15) * from + to / 2) / to - (1 << 15);
  for (int i = 0; i < to; ++i, at += step) {
    // Index stays within 0 and from - 2, so the pixel after it exists; the far edge gives that
    // pixel the full weight instead.
    if (at < 0)
      index[i] = 0, weight[i] = 0;
    else if (int(at >> 16) > from - 2)
      index[i] = from - 2, weight[i] = ONE;
    else
      index[i] = int(at >> 16), weight[i] = int(at >> 9 & (ONE - 1));
  }
}

}  // namespace

// src is kept, not copied, so the pixels must outlive the calls to row().
LinearStretch::LinearStretch(const uint32_t* src, int w, int h, int pitch, int dw, int dh)
    : src_(src), w_(w), pitch_(pitch), dw_(dw), ok_(w >= 2 && h >= 2 && dw > 0 && dh > 0) {
  if (!ok_) return;
  std::vector<int> xw(dw);
  xi_.resize(dw), yi_.resize(dh), yw_.resize(dh), pair_.resize(dw);
  mapAxis(w, dw, xi_.data(), xw.data());
  mapAxis(h, dh, yi_.data(), yw_.data());
  // The left weight sits in the low half, matching the left-then-right order that row() multiplies
  // in.
  for (int x = 0; x < dw; ++x) pair_[x] = uint32_t(xw[x]) << 16 | uint32_t(ONE - xw[x]);
  blended_.resize(size_t(w) * 4 + 8);
}

// y and the columns are not checked against the output size. Calls share blended_, so one object
// can't serve two threads at once.
void LinearStretch::row(int y, int x0, int x1, uint32_t* out) {
  if (x1 <= x0) return;
  // The columns read, each channel of the two rows blended (15 bits).
  const int c0 = xi_[x0] * 4, c1 = (xi_[x1 - 1] + 2) * 4;
  const auto* r0 = reinterpret_cast<const uint8_t*>(src_) + size_t(yi_[y]) * pitch_;
  const uint8_t* r1 = r0 + pitch_;
  const int wy = yw_[y];
  uint16_t* blended = blended_.data();
  int k = c0;
#if defined(__SSE2__)
  // The largest sum, 255 * 128 = 32640, still fits a signed half, which _mm_madd_epi16 below
  // relies on.
  const __m128i a0 = _mm_set1_epi16(short(ONE - wy)), a1 = _mm_set1_epi16(short(wy));
  const __m128i zero = _mm_setzero_si128();
  for (; k + 16 <= c1; k += 16) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + k));
    __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + k));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), a0),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), a1));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), a0),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), a1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(blended + k), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(blended + k + 8), hi);
  }
#endif
  // The leftover bytes go singly, so nothing past the last needed column is read.
  for (; k < c1; ++k) blended[k] = uint16_t(r0[k] * (ONE - wy) + r1[k] * wy);
  out -= x0;  // out[x] is column x
  int x = x0;
#if defined(__SSE2__)
  // Four pixels at a time: a pixel's two columns are eight adjacent
  // halves, paired channel by channel and multiplied by their weights.
  auto one = [&](int i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blended + size_t(xi_[i]) * 4));
    __m128i p = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
    // Drops both 7-bit weights at once: 100 and 200 in equal rows, at weight 32, give (12800 * 96
    // + 25600 * 32) >> 14 = 125.
    return _mm_srli_epi32(_mm_madd_epi16(p, _mm_set1_epi32(int(pair_[i]))), 14);
  };
  for (; x + 4 <= x1; x += 4) {
    __m128i a = _mm_packs_epi32(one(x), one(x + 1)), b = _mm_packs_epi32(one(x + 2), one(x + 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(a, b));
  }
#endif
  for (; x < x1; ++x) {
    const uint16_t* p = blended + size_t(xi_[x]) * 4;
    uint32_t w1 = pair_[x] >> 16, w0 = pair_[x] & 0xFFFF, px = 0;
    for (int c = 0; c < 4; ++c) px |= uint32_t((p[c] * w0 + p[c + 4] * w1) >> 14) << (8 * c);
    out[x] = px;
  }
}

bool stretchLinear(const uint32_t* src, int w, int h, int pitch, uint32_t* dst, int dw, int dh,
                   int dstPitch) {
  LinearStretch stretch(src, w, h, pitch, dw, dh);
  if (!stretch.ok()) return false;
  for (int y = 0; y < dh; ++y)
    stretch.row(y, 0, dw,
                reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(dst) + size_t(y) * dstPitch));
  return true;
}

void fadeAlpha(uint32_t* row, int n, uint8_t alpha) {
  if (alpha == 255) return;
  for (int i = 0; i < n; ++i) row[i] = ((row[i] >> 24) * alpha / 255) << 24 | (row[i] & 0xFFFFFF);
}

void drawStretched(const uint32_t* picture, int pitch, const SDL_Rect& src, const SDL_Rect& d,
                   uint8_t alpha, bool opaque, uint32_t* out, int outPitch, const SDL_Rect& area,
                   std::vector<uint32_t>& row) {
  const auto* part = reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(picture) +
                                                       size_t(src.y) * pitch) +
                     src.x;
  // Starting at the part's corner with its own size makes the edges hold there, without mixing in
  // neighbouring pixels.
  LinearStretch stretch(part, src.w, src.h, pitch, d.w, d.h);
  if (!stretch.ok()) return;
  row.resize(size_t(area.w));
  for (int y = area.y; y < area.y + area.h; ++y) {
    auto* to =
        reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(out) + size_t(y) * outPitch) + area.x;
    if (opaque) {
      stretch.row(y - d.y, area.x - d.x, area.x - d.x + area.w, to);
      continue;
    }
    // Scaled into scratch first, because blending still needs the pixels already in out.
    stretch.row(y - d.y, area.x - d.x, area.x - d.x + area.w, row.data());
    fadeAlpha(row.data(), area.w, alpha);
    blendRow(row.data(), to, area.w);
  }
}
