#pragma once

// Small helpers the parts of the renderer share (Renderer*.cpp): rectangle
// arithmetic, colours, the texture variants' rows and the tint baked into a
// picture shown at its size.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/display/Bitmap.h"
#include "platform/display/Geometry.h"

namespace renderparts {

inline Uint8 toByte(double v) {
  return static_cast<Uint8>(std::clamp(std::lround(v * 255), 0L, 255L));
}

// Coordinates far past any output are held where int arithmetic is safe.
inline int toInt(double v, bool up) {
  v = std::clamp(up ? std::ceil(v) : std::floor(v), -1e8, 1e8);
  return static_cast<int>(v);
}

inline SDL_Rect toSdl(const Rect& r) {
  int x0 = toInt(r.x, false), y0 = toInt(r.y, false);
  int x1 = toInt(r.right(), true), y1 = toInt(r.bottom(), true);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

inline SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out;
  if (!SDL_IntersectRect(&a, &b, &out)) return {a.x, a.y, 0, 0};
  return out;
}

inline bool containsRect(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

inline bool isWhite(SDL_Color c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }
inline bool isNone(SDL_Color add) { return !add.r && !add.g && !add.b; }
inline uint32_t packed(SDL_Color c) {
  return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a;
}

inline void mix(size_t& h, uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); }
inline void mix(size_t& h, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  mix(h, bits);
}

inline uint64_t nextPicture = 1;  // names the pixels of every texture made, for recorded calls

// One row of a texture variant from a bitmap's premultiplied pixels, or from
// the straight texture already made (premultiplying it again is exact).
inline void convertRow(const uint32_t* src, bool srcStraight, int variant, uint32_t* out, int n) {
  enum { Straight, Silhouette, Premultiplied, Coverage };
  switch (variant) {
    case Straight:
      for (int i = 0; i < n; ++i) out[i] = srcStraight ? src[i] : Bitmap::unpremultiply(src[i]);
      break;
    case Silhouette:
      for (int i = 0; i < n; ++i) out[i] = (src[i] & 0xFF000000u) | 0x00FFFFFFu;
      break;
    case Premultiplied:
      for (int i = 0; i < n; ++i) out[i] = srcStraight ? Bitmap::premultiply(src[i]) : src[i];
      break;
    default:
      for (int i = 0; i < n; ++i) out[i] = (src[i] >> 24) * 0x01010101u;
      break;
  }
}

// A surface over pixels someone else owns (a locked texture).
inline SDL_Surface* wrap(void* pixels, int w, int h, int pitch) {
  return SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
}

// Modulation as SDL's blitters apply it (channel × mod / 255, truncated),
// done once into the pixels: blitting them unmodulated gives the same.
// Offsets (add) are added after: the colour transform whole, in one pass,
// by a table for each channel.
struct Tint {
  uint8_t ta[256], tr[256], tg[256], tb[256];
  Tint(SDL_Color m, SDL_Color add) {
    for (uint32_t c = 0; c < 256; ++c) {
      ta[c] = static_cast<uint8_t>(c * m.a / 255);
      tr[c] = static_cast<uint8_t>(std::min(255u, c * m.r / 255 + add.r));
      tg[c] = static_cast<uint8_t>(std::min(255u, c * m.g / 255 + add.g));
      tb[c] = static_cast<uint8_t>(std::min(255u, c * m.b / 255 + add.b));
    }
  }
  uint32_t operator()(uint32_t p) const {
    return uint32_t(ta[p >> 24]) << 24 | uint32_t(tr[p >> 16 & 0xFF]) << 16 |
           uint32_t(tg[p >> 8 & 0xFF]) << 8 | tb[p & 0xFF];
  }
  void apply(uint32_t* row, int n) const {
    for (int i = 0; i < n; ++i) row[i] = (*this)(row[i]);
  }
};

inline uint64_t tintKey(SDL_Color mod, SDL_Color add) {
  return uint64_t(packed(mod)) << 24 | uint64_t(add.r) << 16 | uint64_t(add.g) << 8 | add.b;
}

// Narrows a scaled quad to the part within bounds (only the source pixels
// that show are scaled); false when none shows. One axis: the source span
// [s0, s1) whose image covers what shows of [d, d + dl) within [lo, hi).
inline bool fitToBounds(SDL_Rect& src, SDL_FRect& dst, const SDL_Rect& bounds) {
  auto axis = [](int& s0, int& sl, float& d, float& dl, double lo, double hi) {
    if (d >= lo && d + dl <= hi) return true;
    double from = std::max<double>(d, lo), to = std::min<double>(d + dl, hi);
    if (to <= from) return false;
    double perSrc = dl / sl;
    int a = static_cast<int>(std::floor((from - d) / perSrc));
    int b = static_cast<int>(std::ceil((to - d) / perSrc));
    a = std::clamp(a, 0, sl), b = std::clamp(b, a, sl);
    if (b == a) return false;
    double d0 = std::max(lo, d + a * perSrc), d1 = std::min(hi, d + b * perSrc);
    s0 += a, sl = b - a;
    d = static_cast<float>(d0), dl = static_cast<float>(d1 - d0);
    return dl > 0;
  };
  return axis(src.x, src.w, dst.x, dst.w, bounds.x, bounds.x + bounds.w) &&
         axis(src.y, src.h, dst.y, dst.h, bounds.y, bounds.y + bounds.h);
}

// The largest picture made at its shown size: past it (a picture blown up
// far beyond the output) SDL scales it as it draws.
inline constexpr long long MAX_SHOWN_PIXELS = 1ll << 24;
// Sizes of a picture kept besides those the frame drew.
inline constexpr size_t KEPT_SMALL_SIZES = 2, KEPT_LARGE_SIZES = 1;
inline constexpr size_t LARGE_SHOWN_BYTES = 256 << 10;
// Sizes a picture scaled straight into the output remembers.
inline constexpr size_t ASKED_SIZES = 8;

}  // namespace renderparts
