#include "mavik/text/Glow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mavik/fx/BoxBlur.h"
#include "platform/display/Bitmap.h"

void Glow::applyTo(Bitmap& bmp) const {
  int w = bmp.width(), h = bmp.height();
  if (w <= 0 || h <= 0) return;
  uint32_t* px = bmp.data();
  size_t n = size_t(w) * h;
  // Reused from call to call: labels are redrawn often and are of similar sizes.
  static std::vector<float> cover;
  cover.resize(n);
  for (size_t i = 0; i < n; ++i) {
    float a = float(px[i] >> 24) * (1 / 255.f);
    cover[i] = inner ? 1.f - a : a;
  }
  BoxBlur::blurPlane(cover, w, h, blurX, blurY, std::max(1, quality));
  const float toByte = static_cast<float>(strength * std::clamp(alpha, 0.0, 1.0) * 255);
  const int32_t top = static_cast<int32_t>(std::clamp(alpha, 0.0, 1.0) * 255 + 0.5);
  const uint32_t cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
  // The glow's opacity in 0..255: the blurred coverage times the strength,
  // saturating at the glow's own opacity.
  auto glowAt = [&](size_t i) {
    int32_t g = static_cast<int32_t>(cover[i] * toByte + 0.5f);
    g = g < top ? g : top;
    return uint32_t(g > 0 ? g : 0);
  };
  // x / 255 rounded, for x up to 255 × 255.
  auto div255 = [](uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; };
  // Branch-free integer loops, one per kind, so that they vectorise; no
  // channel can pass 255, as premultiplied colour never exceeds alpha.
  if (inner) {
    for (size_t i = 0; i < n; ++i) {
      // Inside the picture only: the glow lies over it, weighted by its coverage.
      uint32_t g = glowAt(i), p = px[i];
      uint32_t sa = p >> 24, m = div255(g * sa), keep = 255 - g;
      uint32_t r = div255(((p >> 16) & 0xFF) * keep + cr * m);
      uint32_t gg = div255(((p >> 8) & 0xFF) * keep + cg * m);
      uint32_t b = div255((p & 0xFF) * keep + cb * m);
      px[i] = sa << 24 | r << 16 | gg << 8 | b;
    }
  } else {
    for (size_t i = 0; i < n; ++i) {
      uint32_t g = glowAt(i), p = px[i];
      uint32_t sa = p >> 24, under = div255(g * (255 - sa));
      uint32_t r = ((p >> 16) & 0xFF) + div255(cr * under);
      uint32_t gg = ((p >> 8) & 0xFF) + div255(cg * under);
      uint32_t b = (p & 0xFF) + div255(cb * under);
      px[i] = (sa + under) << 24 | r << 16 | gg << 8 | b;
    }
  }
  bmp.markChanged();
}
