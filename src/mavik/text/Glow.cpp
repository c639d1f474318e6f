#include "mavik/text/Glow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/display/Bitmap.h"

namespace {

// Box-blur weights: the box is `width` samples wide; a fractional width
// weighs the two outermost samples by the fraction, so the blur grows
// smoothly with the scale.
struct Box {
  int whole;
  float frac, norm;
  explicit Box(double width) {
    double r = std::max(0.0, (width - 1) / 2);
    whole = static_cast<int>(r);
    frac = static_cast<float>(r - whole);
    norm = static_cast<float>(1 / (2 * r + 1));
  }
};

// One box-blur pass down every column at once, from src into dst: a
// running sum per column, so the work is a few vector operations per pixel
// whatever the box. Rows outside the plane count as zeros.
struct Scratch {
  std::vector<float> tmp, acc, zero, transposed;
};

void columnPass(const float* src, float* dst, int w, int h, const Box& box, Scratch& k) {
  k.acc.assign(w, 0.f);
  k.zero.assign(w, 0.f);
  float* acc = k.acc.data();
  const float* zero = k.zero.data();
  auto row = [&](int y) { return y < 0 || y >= h ? zero : src + size_t(y) * w; };
  int r = box.whole;
  for (int y = 0; y < std::min(r, h); ++y) {
    const float* in = row(y);
    for (int x = 0; x < w; ++x) acc[x] += in[x];
  }
  const float frac = box.frac, norm = box.norm;
  for (int y = 0; y < h; ++y) {
    const float *in = row(y + r), *gone = row(y - r - 1);
    const float *before = row(y - r - 1), *after = row(y + r + 1);
    float* out = dst + size_t(y) * w;
    for (int x = 0; x < w; ++x) {
      acc[x] += in[x] - gone[x];
      out[x] = (acc[x] + frac * (before[x] + after[x])) * norm;
    }
  }
}

// Runs the passes, ping-ponging between plane and the scratch plane; the
// result ends in plane.
void columnPasses(float* plane, int w, int h, const Box& box, int passes, Scratch& k) {
  k.tmp.resize(size_t(w) * h);
  float *a = plane, *b = k.tmp.data();
  for (int p = 0; p < passes; ++p) {
    columnPass(a, b, w, h, box, k);
    std::swap(a, b);
  }
  if (a != plane) std::copy(a, a + size_t(w) * h, plane);
}

// In tiles, so that both sides are read and written a cache line at a time.
void transpose(const float* in, float* out, int w, int h) {
  constexpr int T = 16;
  for (int y0 = 0; y0 < h; y0 += T)
    for (int x0 = 0; x0 < w; x0 += T) {
      int y1 = std::min(h, y0 + T), x1 = std::min(w, x0 + T);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) out[size_t(x) * h + y] = in[size_t(y) * w + x];
    }
}

// Box blurs commute: all horizontal passes (as column passes of the
// transposed plane), then all vertical ones.
void blur(std::vector<float>& plane, int w, int h, double blurX, double blurY, int passes,
          Scratch& k) {
  if (blurX > 1) {
    k.transposed.resize(plane.size());
    transpose(plane.data(), k.transposed.data(), w, h);
    columnPasses(k.transposed.data(), h, w, Box(blurX), passes, k);
    transpose(k.transposed.data(), plane.data(), h, w);
  }
  if (blurY > 1) columnPasses(plane.data(), w, h, Box(blurY), passes, k);
}

}  // namespace

void Glow::applyTo(Bitmap& bmp) const {
  int w = bmp.width(), h = bmp.height();
  if (w <= 0 || h <= 0) return;
  uint32_t* px = bmp.data();
  size_t n = size_t(w) * h;
  // Reused from call to call: labels are redrawn often and are of similar sizes.
  static Scratch k;
  static std::vector<float> cover;
  cover.resize(n);
  for (size_t i = 0; i < n; ++i) {
    float a = float(px[i] >> 24) * (1 / 255.f);
    cover[i] = inner ? 1.f - a : a;
  }
  blur(cover, w, h, blurX, blurY, std::max(1, quality), k);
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
