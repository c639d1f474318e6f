#include "platform/render/Blend.h"

namespace {

inline uint32_t blendPixel(uint32_t s, uint32_t t) {
  uint32_t a = s >> 24, k = 255 - a;
  // Red and blue side by side, then green and alpha: no product leaves its
  // 16 bits, no sum passes 254.
  uint32_t rb = ((s & 0xFF00FF) * a >> 8 & 0xFF00FF) + ((t & 0xFF00FF) * k >> 8 & 0xFF00FF);
  uint32_t ga = ((s >> 8 & 0xFF) * a >> 8 | (a - 1) << 16) +  // alpha: a × 255 >> 8
                ((t >> 8 & 0xFF00FF) * k >> 8 & 0xFF00FF);
  uint32_t v = rb | ga << 8;
  return a == 0 ? t : a == 255 ? s : v;
}

}  // namespace

void blendRow(const uint32_t* __restrict source, uint32_t* __restrict destination, int count) {
  // Runs of 16 wholly transparent or wholly opaque pixels (most of a
  // picture) are skipped or copied; the rest blended without branches.
  constexpr int RUN = 16;
  int x = 0;
  for (; x + RUN <= count; x += RUN) {
    uint32_t all = 0xFFFFFFFF, any = 0;
    for (int i = 0; i < RUN; ++i) all &= source[x + i], any |= source[x + i];
    if (any >> 24 == 0) continue;
    if (all >> 24 == 0xFF) {
      for (int i = 0; i < RUN; ++i) destination[x + i] = source[x + i];
      continue;
    }
    for (int i = 0; i < RUN; ++i)
      destination[x + i] = blendPixel(source[x + i], destination[x + i]);
  }
  for (; x < count; ++x) destination[x] = blendPixel(source[x], destination[x]);
}
