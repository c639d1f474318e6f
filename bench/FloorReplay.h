#pragma once

// The floor of a frame: the fastest replay of the pixels it draws that we
// can write. Every SDL call our renderer made for the frame is recorded
// (picture, rectangles, transform, blend, modulation, clip) and made,
// untimed, into rows of work over the output's pixels:
//
// - every picture is ready at the size and place it shows, its modulation
//   baked in (premultiplied, as SDL's blitters premultiply a modulated
//   pixel), a turned one drawn once into a picture of its bounds by the
//   renderer's own turned-quad code;
// - per pixel, only the calls at or above the topmost one that covers it
//   opaquely are drawn (no overdraw under an opaque picture or fill), and
//   within a row only the pixels that show, cut into runs: opaque pixels
//   copied with memcpy, runs of one colour set by vector stores, the rest
//   through the vector blends of Blend.h (AVX2 chosen at run time, SSE2
//   otherwise, NEON on arm64), bare pixels left out.
//
// The replay is then a loop over those runs. It draws the very pixels the
// frame drew (the benchmarks count those that differ: none). Beside it, the
// memory-copy bound: each run of pixels the frame changed copied once.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/render/Blend.h"
#include "platform/render/Renderer.h"
#include "platform/render/Stretch.h"
#include "platform/render/TurnedQuad.h"

namespace drawfloor {

using Call = Renderer::DrawCall;

class Replay {
 public:
  Replay(int width, int height)
      : w_(width), h_(height), picture_(size_t(width) * height), top_(size_t(width) * height, -1) {}

  int width() const { return w_; }
  int height() const { return h_; }
  // The output's pixels as they stand before the first recorded frame.
  void start(const uint32_t* pixels) {
    std::copy(pixels, pixels + picture_.size(), picture_.begin());
  }
  // The output as the replays left it.
  const uint32_t* pixels() const { return picture_.data(); }

  // The runs of one recorded frame (untimed). The game's textures must
  // still be alive: call it right after the frame.
  void prepare(const std::vector<Call>& calls) {
    layers_.clear();
    baked_used_ = 0;
    for (const Call& c : calls) addLayer(c);
    // The topmost layer that covers each pixel opaquely.
    for (int i = 0; i < int(layers_.size()); ++i) {
      const Layer& l = layers_[i];
      for (int y = 0; y < l.at.h; ++y) {
        int32_t* top = top_.data() + size_t(l.at.y + y) * w_ + l.at.x;
        if (l.mode == Copy) {
          std::fill_n(top, l.at.w, i);
          continue;
        }
        if (l.mode != Blend && l.mode != Premultiplied) continue;
        const uint32_t* px = l.row(y);
        for (int x = 0; x < l.at.w; ++x)
          if (px[x] >> 24 == 0xFF) top[x] = i;
      }
    }
    runs_.clear();
    drawn_ = 0;
    for (int i = 0; i < int(layers_.size()); ++i) addRuns(i);
    for (const Layer& l : layers_)
      for (int y = 0; y < l.at.h; ++y)
        std::fill_n(top_.data() + size_t(l.at.y + y) * w_ + l.at.x, l.at.w, -1);
    findSpans();
    stash_.resize(spanPixels_);
    size_t k = 0;
    for (const Span& s : spans_) {
      std::memcpy(stash_.data() + k, picture_.data() + s.at, size_t(s.n) * 4);
      k += s.n;
    }
    changed_.clear();
    changedKnown_ = false;
  }

  // The pixels the replay draws put back as they were before it (untimed).
  void restore() {
    size_t k = 0;
    for (const Span& s : spans_) {
      std::memcpy(picture_.data() + s.at, stash_.data() + k, size_t(s.n) * 4);
      k += s.n;
    }
  }

  // The timed part.
  void run() {
    uint32_t* out = picture_.data();
    for (const Run& r : runs_) {
      uint32_t* d = out + r.at;
      switch (r.kind) {
        case Copy:
          std::memcpy(d, r.src, size_t(r.n) * 4);
          break;
        case FillRun:
          fillRow(d, r.colour, r.n);
          break;
        case Blend:
          blendRow(r.src, d, r.n);
          break;
        case Premultiplied:
          blendPremultipliedRow(r.src, d, r.n);
          break;
        case Add:
          addRow(r.src, d, r.n);
          break;
        case Multiply:
          multiplyRow(r.src, d, r.n);
          break;
        case MultiplyExact:
          multiplyModulatedRow(r.src, d, r.n, r.colour);
          break;
      }
    }
    if (!changedKnown_) findChanged();
  }

  // Each run of pixels the frame changed copied once (timed).
  void copyBound() {
    if (copy_.size() != picture_.size()) copy_.resize(picture_.size());
    for (const Span& s : changed_)
      std::memcpy(copy_.data() + s.at, picture_.data() + s.at, size_t(s.n) * 4);
  }

  // The pixels of the damaged part that differ from output's (the
  // renderer's, rows pitch bytes apart).
  long differing(const uint32_t* output, int pitch) const {
    long off = 0;
    for (const Span& s : spans_) {
      const uint32_t* o = reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(output) +
                                                            size_t(s.at / w_) * pitch) +
                          s.at % w_;
      for (int x = 0; x < s.n; ++x) off += o[x] != picture_[s.at + x];
    }
    return off;
  }

  long pixelsDrawn() const { return drawn_; }
  long pixelsDamaged() const { return long(spanPixels_); }
  long pixelsChanged() const {
    long n = 0;
    for (const Span& s : changed_) n += s.n;
    return n;
  }

 private:
  // MultiplyExact: SDL's multiply of the picture's own pixels by colour,
  // where a factor would pass 255.
  enum Mode : uint8_t { Copy, FillRun, Blend, Premultiplied, Add, Multiply, MultiplyExact };
  struct Layer {
    SDL_Rect at{};
    const uint32_t* px = nullptr;  // the pixel shown at at's top-left
    int pitch = 0;                 // in pixels; 0: one colour everywhere
    Mode mode = Copy;
    uint32_t colour = 0;  // MultiplyExact's modulation
    const uint32_t* row(int y) const { return px + size_t(pitch) * y; }
  };
  struct Run {
    Mode kind;
    int n;
    size_t at;  // the first output pixel
    const uint32_t* src;
    uint32_t colour;
  };
  struct Span {
    size_t at;
    int n;
  };
  // A pixel class within a layer's row.
  enum Class : uint8_t { Hidden, Bare, Opaque, Mixed };
  static constexpr int GAP = 8;       // gaps this short are blended through
  static constexpr int UNIFORM = 16;  // one-colour runs this long are fills

  static SDL_Rect cut(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{a.x, a.y, 0, 0};
    if (!SDL_IntersectRect(&a, &b, &out)) return {a.x, a.y, 0, 0};
    return out;
  }
  static bool white(SDL_Color c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }

  // A buffer of the floor's own, reused from frame to frame.
  uint32_t* baked(size_t n, uint32_t value) {
    if (baked_used_ == baked_.size()) baked_.emplace_back();
    std::vector<uint32_t>& b = baked_[baked_used_++];
    b.assign(n, value);
    return b.data();
  }

  // SDL's modulated blit of one straight pixel, premultiplied for the
  // blend (or the addition) that follows.
  static uint32_t modulated(uint32_t p, SDL_Color m, bool premultiply) {
    uint32_t a = (p >> 24) * m.a / 255, r = (p >> 16 & 0xFF) * m.r / 255,
             g = (p >> 8 & 0xFF) * m.g / 255, b = (p & 0xFF) * m.b / 255;
    if (premultiply && a < 255) r = r * a / 255, g = g * a / 255, b = b * a / 255;
    return a << 24 | r << 16 | g << 8 | b;
  }
  // Whether a multiply's factor passes 255 somewhere (a colour past its alpha).
  static bool overflows(const uint32_t* from, int pitch, const SDL_Rect& at, SDL_Color m) {
    for (int y = 0; y < at.h; ++y)
      for (int x = 0; x < at.w; ++x) {
        uint32_t p = modulated(from[size_t(y) * pitch + x], m, false), a = p >> 24;
        for (int s = 0; s < 24; s += 8)
          if ((p >> s & 0xFF) > a) return true;
      }
    return false;
  }
  // A multiply's factor for each channel: (source + 255 − alpha), held at 255.
  static uint32_t factor(uint32_t p) {
    uint32_t a = p >> 24, out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) out |= std::min(255u, (p >> s & 0xFF) + 255 - a) << s;
    return out;
  }

  void addLayer(const Call& c) {
    SDL_Rect output{0, 0, w_, h_};
    SDL_Rect bounds = c.clipped ? cut(c.clip, output) : output;
    Layer l;
    if (c.kind == Call::Fill) {
      l.at = cut(c.dst, bounds);
      if (l.at.w <= 0 || l.at.h <= 0) return;
      uint32_t a = c.color.a;
      if (c.blend == SDL_BLENDMODE_NONE) {
        l.mode = Copy;
        l.px = baked(l.at.w,
                     a << 24 | uint32_t(c.color.r) << 16 | uint32_t(c.color.g) << 8 | c.color.b);
      } else {  // SDL's blended fill: the colour premultiplied, then blended
        l.mode = Premultiplied;
        l.px = baked(l.at.w, a << 24 | (c.color.r * a / 255) << 16 | (c.color.g * a / 255) << 8 |
                                 c.color.b * a / 255);
      }
      l.pitch = 0;
      layers_.push_back(l);
      return;
    }
    void* texPx = nullptr;
    int texPitch = 0;
    if (SDL_LockTexture(c.texture, nullptr, &texPx, &texPitch) != 0) return;
    SDL_UnlockTexture(c.texture);  // a software texture's pixels stay where they are
    const auto* tex = static_cast<const uint32_t*>(texPx);
    if (c.kind == Call::Geometry) {
      Rect r = c.transform.mapRect({0, 0, double(c.width), double(c.height)});
      int x0 = int(std::floor(r.x)), y0 = int(std::floor(r.y));
      SDL_Rect box{x0, y0, int(std::ceil(r.right())) - x0, int(std::ceil(r.bottom())) - y0};
      l.at = cut(box, bounds);
      if (l.at.w <= 0 || l.at.h <= 0) return;
      // Drawn once onto nothing (onto white for a multiply): the picture
      // premultiplied (or the multiply's factors) exactly where it shows.
      bool mul = c.blend == SDL_BLENDMODE_MUL;
      uint32_t* px = baked(size_t(l.at.w) * l.at.h, mul ? 0xFFFFFFFFu : 0);
      drawTurnedQuad(tex, texPitch, c.width, c.height, c.transform, c.color,
                     mul ? SDL_BLENDMODE_MUL : SDL_BLENDMODE_BLEND, px, l.at.w * 4,
                     {l.at.x, l.at.y}, l.at);
      l.px = px, l.pitch = l.at.w;
      l.mode = mul ? Multiply : c.blend == SDL_BLENDMODE_ADD ? Add : Premultiplied;
      if (l.mode == Add)
        for (size_t k = 0; k < size_t(l.at.w) * l.at.h; ++k) px[k] &= 0xFFFFFF;
      layers_.push_back(l);
      return;
    }
    if (c.kind == Call::Stretch) {
      // Scaled and faded beforehand, exactly where it shows.
      l.at = cut(c.dst, bounds);
      if (l.at.w <= 0 || l.at.h <= 0) return;
      LinearStretch stretch(tex + size_t(c.src.y) * (texPitch / 4) + c.src.x, c.src.w, c.src.h,
                            texPitch, c.dst.w, c.dst.h);
      uint32_t* px = baked(size_t(l.at.w) * l.at.h, 0);
      for (int y = 0; y < l.at.h; ++y) {
        uint32_t* row = px + size_t(y) * l.at.w;
        stretch.row(l.at.y + y - c.dst.y, l.at.x - c.dst.x, l.at.x - c.dst.x + l.at.w, row);
        fadeAlpha(row, l.at.w, c.color.a);
      }
      l.px = px, l.pitch = l.at.w;
      l.mode = c.blend == SDL_BLENDMODE_NONE ? Copy : Blend;
      layers_.push_back(l);
      return;
    }
    l.at = cut(c.dst, bounds);
    if (l.at.w <= 0 || l.at.h <= 0) return;
    int pitch = texPitch / 4;
    const uint32_t* from = tex + size_t(l.at.y - c.dst.y) * pitch + (l.at.x - c.dst.x);
    if (white(c.color) && (c.blend == SDL_BLENDMODE_NONE || c.blend == SDL_BLENDMODE_BLEND)) {
      l.px = from, l.pitch = pitch;
      l.mode = c.blend == SDL_BLENDMODE_NONE ? Copy : Blend;
      layers_.push_back(l);
      return;
    }
    if (c.blend == SDL_BLENDMODE_MUL && overflows(from, pitch, l.at, c.color)) {
      l.px = from, l.pitch = pitch, l.mode = MultiplyExact;
      l.colour = uint32_t(c.color.a) << 24 | uint32_t(c.color.r) << 16 | uint32_t(c.color.g) << 8 |
                 c.color.b;
      layers_.push_back(l);
      return;
    }
    // Modulated: baked as SDL's blitter modulates each pixel.
    uint32_t* px = baked(size_t(l.at.w) * l.at.h, 0);
    for (int y = 0; y < l.at.h; ++y)
      for (int x = 0; x < l.at.w; ++x) {
        uint32_t p = from[size_t(y) * pitch + x], &o = px[size_t(y) * l.at.w + x];
        switch (c.blend) {
          case SDL_BLENDMODE_NONE:
            o = modulated(p, c.color, false);
            break;
          case SDL_BLENDMODE_ADD:
            o = modulated(p, c.color, true) & 0xFFFFFF;
            break;
          case SDL_BLENDMODE_MUL:
            o = factor(modulated(p, c.color, false));
            break;
          default:
            o = modulated(p, c.color, true);
            break;
        }
      }
    l.px = px, l.pitch = l.at.w;
    l.mode = c.blend == SDL_BLENDMODE_NONE  ? Copy
             : c.blend == SDL_BLENDMODE_ADD ? Add
             : c.blend == SDL_BLENDMODE_MUL ? Multiply
                                            : Premultiplied;
    layers_.push_back(l);
  }

  Class classOf(const Layer& l, uint32_t p) const {
    switch (l.mode) {
      case Copy:
        return Opaque;
      case Blend:
        return p >> 24 == 0 ? Bare : p >> 24 == 0xFF ? Opaque : Mixed;
      case Premultiplied:
        return p == 0 ? Bare : p >> 24 == 0xFF ? Opaque : Mixed;
      case Add:
        return (p & 0xFFFFFF) == 0 ? Bare : Mixed;
      case Multiply:
        return p == 0xFFFFFFFFu ? Bare : Mixed;
      default:
        return Mixed;
    }
  }

  // One layer's rows cut into runs of what shows.
  void addRuns(int i) {
    const Layer& l = layers_[i];
    cls_.resize(l.at.w);
    for (int y = 0; y < l.at.h; ++y) {
      const int32_t* top = top_.data() + size_t(l.at.y + y) * w_ + l.at.x;
      const uint32_t* px = l.row(y);
      for (int x = 0; x < l.at.w; ++x)
        cls_[x] = top[x] > i ? Hidden : classOf(l, px[l.pitch ? x : 0]);
      size_t rowAt = size_t(l.at.y + y) * w_ + l.at.x;
      int x = 0;
      while (x < l.at.w) {
        if (cls_[x] == Hidden || cls_[x] == Bare) {
          ++x;
          continue;
        }
        // A run of what must be drawn, through short gaps: copied where
        // every pixel is opaque (a gap only of hidden pixels, drawn over
        // later), else blended (an opaque or bare pixel blends to itself).
        int end = x;
        bool opaque = true;
        for (int k = x; k < l.at.w;) {
          if (cls_[k] == Opaque || cls_[k] == Mixed) {
            opaque = opaque && cls_[k] == Opaque;
            end = ++k;
            continue;
          }
          int gap = k;
          while (gap < l.at.w && (cls_[gap] == Hidden || cls_[gap] == Bare)) ++gap;
          if (gap == l.at.w || gap - k >= GAP) break;
          bool bare = false;
          for (int g = k; g < gap; ++g) bare = bare || cls_[g] == Bare;
          if (bare && (l.mode == Copy || opaque)) {
            // A bare pixel can not be copied: the run ends here unless it blends.
            if (l.mode == Copy) break;
            opaque = false;
          }
          k = gap;
        }
        emit(l, rowAt, x, end - x, opaque);
        x = end;
      }
    }
  }

  void emit(const Layer& l, size_t rowAt, int x, int n, bool opaque) {
    drawn_ += n;
    int y = int(rowAt / w_) - l.at.y;
    const uint32_t* s = l.pitch ? l.row(y) + x : l.px;
    if (!l.pitch) {  // one colour
      if (l.mode == Copy)
        runs_.push_back({FillRun, n, rowAt + x, nullptr, s[0]});
      else
        runs_.push_back({l.mode, n, rowAt + x, s, 0});
      return;
    }
    if (!opaque || (l.mode != Copy && l.mode != Blend && l.mode != Premultiplied)) {
      runs_.push_back({l.mode, n, rowAt + x, s, l.colour});
      return;
    }
    // Opaque: copied, its runs of one colour set.
    int k = 0;
    while (k < n) {
      int same = k + 1;
      while (same < n && s[same] == s[k]) ++same;
      if (same - k >= UNIFORM) {
        runs_.push_back({FillRun, same - k, rowAt + x + k, nullptr, s[k]});
        k = same;
        continue;
      }
      int end = same;
      while (end < n) {
        int next = end + 1;
        while (next < n && s[next] == s[end]) ++next;
        if (next - end >= UNIFORM) break;
        end = next;
      }
      runs_.push_back({Copy, end - k, rowAt + x + k, s + k, 0});
      k = end;
    }
  }

  // The rows the layers cover, each a run of pixels.
  void findSpans() {
    std::vector<std::pair<size_t, size_t>> parts;  // first pixel, past the last
    for (const Layer& l : layers_)
      for (int y = 0; y < l.at.h; ++y) {
        size_t at = size_t(l.at.y + y) * w_ + l.at.x;
        parts.push_back({at, at + l.at.w});
      }
    std::sort(parts.begin(), parts.end());
    spans_.clear();
    spanPixels_ = 0;
    for (size_t k = 0; k < parts.size();) {
      size_t from = parts[k].first, to = parts[k].second;
      for (++k; k < parts.size() && parts[k].first <= to; ++k) to = std::max(to, parts[k].second);
      spans_.push_back({from, int(to - from)});
      spanPixels_ += to - from;
    }
  }

  // The runs of pixels the frame changed (gaps under 16 pixels bridged: a
  // memcpy call costs more than them).
  void findChanged() {
    changedKnown_ = true;
    changed_.clear();
    size_t k = 0;
    for (const Span& s : spans_) {
      const uint32_t* before = stash_.data() + k;
      const uint32_t* after = picture_.data() + s.at;
      k += s.n;
      int x = 0;
      while (x < s.n) {
        if (before[x] == after[x]) {
          ++x;
          continue;
        }
        int end = x + 1, last = x;
        while (end < s.n && end - last <= 16) {
          if (before[end] != after[end]) last = end;
          ++end;
        }
        changed_.push_back({s.at + x, last + 1 - x});
        x = last + 1;
      }
    }
  }

  int w_, h_;
  std::vector<uint32_t> picture_, stash_, copy_;
  std::vector<int32_t> top_;
  std::vector<Layer> layers_;
  std::vector<std::vector<uint32_t>> baked_;
  size_t baked_used_ = 0;
  std::vector<Class> cls_;
  std::vector<Run> runs_;
  std::vector<Span> spans_, changed_;
  size_t spanPixels_ = 0;
  long drawn_ = 0;
  bool changedKnown_ = false;
};

}  // namespace drawfloor
