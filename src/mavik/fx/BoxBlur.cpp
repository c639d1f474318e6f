#include "mavik/fx/BoxBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// Reused from call to call: labels are redrawn often and are of similar
// sizes. Planes larger than this (a backdrop: megabytes) are let go after
// their one use rather than held for the rest of the program.
constexpr size_t KEPT_VALUES = size_t(1) << 18;
Scratch scratch;
std::vector<float> channelPlane;
std::vector<uint32_t> blurred;

template <typename T>
void letGoIfLarge(std::vector<T>& v) {
  if (v.capacity() > KEPT_VALUES) std::vector<T>().swap(v);
}

void letGoOfLargePlanes() {
  for (auto* v : {&scratch.tmp, &scratch.acc, &scratch.zero, &scratch.transposed, &channelPlane})
    letGoIfLarge(*v);
  letGoIfLarge(blurred);
}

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

}  // namespace

// Box blurs commute: all horizontal passes (as column passes of the
// transposed plane), then all vertical ones.
void BoxBlur::blurPlane(std::vector<float>& plane, int w, int h, double blurX, double blurY,
                        int passes) {
  Scratch& k = scratch;
  if (blurX > 1) {
    k.transposed.resize(plane.size());
    transpose(plane.data(), k.transposed.data(), w, h);
    columnPasses(k.transposed.data(), h, w, Box(blurX), passes, k);
    transpose(k.transposed.data(), plane.data(), h, w);
  }
  if (blurY > 1) columnPasses(plane.data(), w, h, Box(blurY), passes, k);
  if (&plane != &channelPlane) letGoOfLargePlanes();
}

void BoxBlur::apply(Bitmap& bmp, double blurX, double blurY, int passes, bool opaque) {
  int w = bmp.width(), h = bmp.height();
  if (w <= 0 || h <= 0) return;
  size_t n = size_t(w) * h;
  uint32_t* px = bmp.data();
  // Premultiplied channels blur independently; an opaque picture keeps its alpha.
  int channels = opaque ? 3 : 4;
  std::vector<float>& plane = channelPlane;
  std::vector<uint32_t>& out = blurred;
  plane.resize(n);
  out.assign(n, opaque ? 0xFF000000u : 0u);
  for (int c = 0; c < channels; ++c) {
    int shift = c * 8;
    for (size_t i = 0; i < n; ++i) plane[i] = float((px[i] >> shift) & 0xFF);
    blurPlane(plane, w, h, blurX, blurY, passes);
    for (size_t i = 0; i < n; ++i) {
      int v = static_cast<int>(plane[i] + 0.5f);
      v = v < 0 ? 0 : v > 255 ? 255 : v;
      out[i] |= uint32_t(v) << shift;
    }
  }
  if (!opaque) {
    // Rounding may leave a channel a hair above its alpha.
    for (size_t i = 0; i < n; ++i) {
      uint32_t a = out[i] >> 24, r = std::min((out[i] >> 16) & 0xFF, a),
               g = std::min((out[i] >> 8) & 0xFF, a), b = std::min(out[i] & 0xFF, a);
      out[i] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  std::copy(out.begin(), out.end(), px);
  bmp.markChanged();
  letGoOfLargePlanes();
}
