#include "mavik/text/Glow.h"

#include <algorithm>
#include <cmath>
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

void horizontalPass(float* line, int n, const Box& box, std::vector<float>& prefix) {
  prefix.resize(n + 1);
  prefix[0] = 0;
  for (int i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + line[i];
  for (int i = 0; i < n; ++i) {
    int lo = std::max(0, i - box.whole), hi = std::min(n, i + box.whole + 1);
    float sum = prefix[hi] - prefix[lo];
    if (box.frac > 0) {
      int l = i - box.whole - 1, r = i + box.whole + 1;
      sum += box.frac *
             ((l >= 0 ? prefix[l + 1] - prefix[l] : 0) + (r < n ? prefix[r + 1] - prefix[r] : 0));
    }
    line[i] = sum * box.norm;
  }
}

// Row by row, so that memory is read in order.
void verticalPass(float* plane, int w, int h, const Box& box, std::vector<float>& prefix) {
  prefix.assign(size_t(h + 1) * w, 0.f);
  for (int y = 0; y < h; ++y) {
    const float* src = plane + size_t(y) * w;
    const float* up = prefix.data() + size_t(y) * w;
    float* dst = prefix.data() + size_t(y + 1) * w;
    for (int x = 0; x < w; ++x) dst[x] = up[x] + src[x];
  }
  auto row = [&](int y) { return prefix.data() + size_t(y) * w; };
  for (int y = 0; y < h; ++y) {
    int lo = std::max(0, y - box.whole), hi = std::min(h, y + box.whole + 1);
    int l = y - box.whole - 1, r = y + box.whole + 1;
    const float *pl = row(lo), *ph = row(hi);
    float* out = plane + size_t(y) * w;
    for (int x = 0; x < w; ++x) out[x] = ph[x] - pl[x];
    if (box.frac > 0) {
      if (l >= 0)
        for (int x = 0; x < w; ++x) out[x] += box.frac * (row(l + 1)[x] - row(l)[x]);
      if (r < h)
        for (int x = 0; x < w; ++x) out[x] += box.frac * (row(r + 1)[x] - row(r)[x]);
    }
    for (int x = 0; x < w; ++x) out[x] *= box.norm;
  }
}

void blur(std::vector<float>& plane, int w, int h, double blurX, double blurY, int passes) {
  std::vector<float> prefix;
  Box bx(blurX), by(blurY);
  for (int p = 0; p < passes; ++p) {
    if (blurX > 1)
      for (int y = 0; y < h; ++y) horizontalPass(plane.data() + size_t(y) * w, w, bx, prefix);
    if (blurY > 1) verticalPass(plane.data(), w, h, by, prefix);
  }
}

}  // namespace

void Glow::applyTo(Bitmap& bmp) const {
  int w = bmp.width(), h = bmp.height();
  if (w <= 0 || h <= 0) return;
  uint32_t* px = bmp.data();
  size_t n = size_t(w) * h;
  std::vector<float> cover(n);
  for (size_t i = 0; i < n; ++i) {
    float a = float(px[i] >> 24) / 255.f;
    cover[i] = inner ? 1.f - a : a;
  }
  blur(cover, w, h, blurX, blurY, std::max(1, quality));
  float k = static_cast<float>(strength), op = static_cast<float>(std::clamp(alpha, 0.0, 1.0));
  float cr = float((color >> 16) & 0xFF), cg = float((color >> 8) & 0xFF), cb = float(color & 0xFF);
  for (size_t i = 0; i < n; ++i) {
    float g = std::min(1.f, cover[i] * k) * op;
    if (g <= 0) continue;
    uint32_t p = px[i];
    float sa = float(p >> 24), sr = float((p >> 16) & 0xFF), sg = float((p >> 8) & 0xFF),
          sb = float(p & 0xFF);
    float a, r, gg, b;
    if (inner) {
      // Inside the picture only: the glow lies over it, weighted by its coverage.
      float m = g * (sa / 255.f);
      a = sa;
      r = sr * (1 - g) + cr * m;
      gg = sg * (1 - g) + cg * m;
      b = sb * (1 - g) + cb * m;
    } else {
      float under = g * (1 - sa / 255.f);
      a = sa + 255.f * under;
      r = sr + cr * under;
      gg = sg + cg * under;
      b = sb + cb * under;
    }
    auto byte = [](float v) { return uint32_t(std::clamp(v + 0.5f, 0.f, 255.f)); };
    px[i] = byte(a) << 24 | byte(r) << 16 | byte(gg) << 8 | byte(b);
  }
  bmp.markChanged();
}
