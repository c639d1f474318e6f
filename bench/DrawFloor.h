#pragma once

// The floor of a frame: every SDL call our renderer made for it, recorded
// (picture, rectangles, blend, modulation, clip), and replayed through the
// fastest path SDL has. Each call's picture is made beforehand, untimed,
// exactly as it shows: scaled to its size on screen, turned, tinted, with
// its opacity baked in and cut to what shows within its clip and the
// output; the replay is then one unscaled, integer SDL_RenderCopy per call
// (a blended picture through our own blendRow, faster than SDL's blitter;
// a plain copy for an opaque picture, a filled rectangle for a fill; a
// large turned picture whole or in bands of rows cut to the pixels that
// show, whichever replays fastest),
// and a clear that the next call covers with an opaque copy is left out. A
// frame does all of that work and more (the tree, the comparison with the
// last frame, the uploads, the scaling, the turning), so no frame can beat
// its floor.
//
// Beside it, the memory-copy bound: each call's rows copied once with
// memcpy (a fill's set with memset), no blending at all.
//
// Frames and floors are paired: each frame is timed, its floor made and
// timed right after it (the best of three replays), in the same process, on
// the same core.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/Blend.h"
#include "platform/render/Renderer.h"

namespace drawfloor {

using Call = Renderer::DrawCall;

// A call as the floor makes it: a picture of exactly what shows, where.
struct Step {
  SDL_Texture* picture = nullptr;  // null: a fill
  SDL_Rect at{};
  SDL_Point from{};  // where in picture the copy's pixels start
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  SDL_Color color{};
  const uint32_t* pixels = nullptr;  // the picture's, for the copy bound
  int pitch = 0;
};

class Floor {
 public:
  Floor(int width, int height)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer_(SDL_CreateSoftwareRenderer(surface_)),
        scratch_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
        painter_(SDL_CreateSoftwareRenderer(scratch_)),
        output_{0, 0, width, height} {}
  ~Floor() {
    clearCache();
    SDL_DestroyRenderer(painter_);
    SDL_FreeSurface(scratch_);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  Floor(const Floor&) = delete;
  Floor& operator=(const Floor&) = delete;

  // The steps of one recorded frame, their pictures made (untimed). The
  // game's textures must still be alive: call it right after the frame.
  std::vector<Step> prepare(const std::vector<Call>& calls) {
    ++frame_;
    std::vector<Step> steps;
    for (const Call& c : calls) {
      SDL_Rect bounds = c.clipped ? cut(c.clip, output_) : output_;
      Step s;
      s.blend = c.blend;
      if (c.kind == Call::Fill) {
        s.at = cut(c.dst, bounds);
        s.color = c.color;
      } else if (c.kind == Call::Copy) {
        s.at = cut(c.dst, bounds);
        if (s.at.w > 0 && s.at.h > 0) s.picture = cropped(c, s.at, s.blend);
      } else {
        s.at = cut(boundsOf(c), bounds);
        if (s.at.w > 0 && s.at.h > 0) s.picture = turned(c, s.at);
        // A large turned picture copied whole or in bands of rows, each
        // cut to what it covers (the renderer, which turns it pixel by
        // pixel, blends none of the bare corners around it), whichever SDL
        // draws fastest; a small one costs more in calls than in corners.
        if (s.picture) {
          lock(s);
          if (s.at.w * s.at.h >= LARGE_TURNED)
            for (const Step& band : fastestOf(s)) steps.push_back(band);
          else
            steps.push_back(s);
        }
        continue;
      }
      if (s.at.w <= 0 || s.at.h <= 0 || (c.kind != Call::Fill && !s.picture)) continue;
      if (s.picture) lock(s);
      steps.push_back(s);
    }
    // No clear under an opaque picture that covers it.
    std::vector<Step> kept;
    for (size_t k = 0; k < steps.size(); ++k) {
      const Step& s = steps[k];
      bool clear = !s.picture && s.blend == SDL_BLENDMODE_NONE;
      if (clear && k + 1 < steps.size() && steps[k + 1].picture &&
          steps[k + 1].blend == SDL_BLENDMODE_NONE && covers(steps[k + 1].at, s.at))
        continue;
      kept.push_back(s);
    }
    // Each picture copied once onto the output, untimed: what SDL works out
    // on a picture's first copy (its blitter) is ready before the replay.
    for (const Step& s : kept)
      if (s.picture) {
        SDL_SetTextureBlendMode(s.picture, s.blend);
        SDL_Rect src{s.from.x, s.from.y, s.at.w, s.at.h};
        SDL_RenderCopy(renderer_, s.picture, &src, &s.at);
      }
    SDL_RenderFlush(renderer_);
    return kept;
  }

  // The timed part: the calls, and everything SDL queued for them done.
  void replay(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      if (s.picture && s.blend == SDL_BLENDMODE_BLEND) {
        // Our own blend is faster than SDL's blitter (and the frame's).
        SDL_RenderFlush(renderer_);
        for (int y = 0; y < s.at.h; ++y)
          blendRow(reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(s.pixels) +
                                                     size_t(s.from.y + y) * s.pitch) +
                       s.from.x,
                   reinterpret_cast<uint32_t*>(static_cast<char*>(surface_->pixels) +
                                               size_t(s.at.y + y) * surface_->pitch) +
                       s.at.x,
                   s.at.w);
      } else if (s.picture) {
        SDL_SetTextureBlendMode(s.picture, s.blend);
        SDL_Rect src{s.from.x, s.from.y, s.at.w, s.at.h};
        SDL_RenderCopy(renderer_, s.picture, &src, &s.at);
      } else {
        SDL_SetRenderDrawBlendMode(renderer_, s.blend);
        SDL_SetRenderDrawColor(renderer_, s.color.r, s.color.g, s.color.b, s.color.a);
        SDL_RenderFillRect(renderer_, &s.at);
      }
    }
    SDL_RenderFlush(renderer_);
  }

  // Each call's rows copied once, no blending.
  void copyRows(const std::vector<Step>& steps) {
    auto* out = static_cast<char*>(surface_->pixels);
    for (const Step& s : steps)
      for (int y = 0; y < s.at.h; ++y) {
        char* row = out + static_cast<size_t>(s.at.y + y) * surface_->pitch + s.at.x * 4;
        if (s.pixels)
          std::memcpy(row,
                      reinterpret_cast<const char*>(s.pixels) + static_cast<size_t>(y) * s.pitch,
                      static_cast<size_t>(s.at.w) * 4);
        else
          std::memset(row, s.color.r, static_cast<size_t>(s.at.w) * 4);
      }
    benchmark::ClobberMemory();
  }

  // After a frame's floor: the turned pictures are the frame's own, and a
  // copy the frame did not use is not asked for again (a passing size).
  void endFrame() {
    for (auto* tex : turned_) SDL_DestroyTexture(tex);
    turned_.clear();
    std::erase_if(copies_, [this](auto& kv) {
      if (kv.second.lastFrame == frame_) return false;
      SDL_DestroyTexture(kv.second.tex);
      return true;
    });
  }
  void clearCache() {
    endFrame();
    for (auto& [key, copy] : copies_) SDL_DestroyTexture(copy.tex);
    copies_.clear();
    for (auto& [key, tex] : sources_) SDL_DestroyTexture(tex);
    sources_.clear();
    opaque_.clear();
  }

 private:
  static SDL_Rect cut(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{a.x, a.y, 0, 0};
    SDL_IntersectRect(&a, &b, &out);
    return out;
  }
  static bool covers(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
  }
  static SDL_Rect boundsOf(const Call& c) {
    float x0 = c.vertices[0].position.x, x1 = x0, y0 = c.vertices[0].position.y, y1 = y0;
    for (const SDL_Vertex& v : c.vertices) {
      x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
      y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    int l = int(std::floor(x0)), t = int(std::floor(y0));
    return {l, t, int(std::ceil(x1)) - l, int(std::ceil(y1)) - t};
  }
  // The bands of band rows of a turned picture, each cut to the columns
  // where some pixel shows.
  static constexpr int LARGE_TURNED = 128 * 128;
  static std::vector<Step> bands(const Step& whole, int band) {
    std::vector<Step> out;
    for (int y0 = 0; y0 < whole.at.h; y0 += band) {
      int y1 = std::min(whole.at.h, y0 + band), x0 = whole.at.w, x1 = 0;
      for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(whole.pixels) +
                                                      size_t(y) * whole.pitch);
        for (int x = 0; x < whole.at.w; ++x)
          if (row[x] >> 24) x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
      }
      if (x1 <= x0) continue;
      Step band = whole;
      band.from = {x0, y0};
      band.at = {whole.at.x + x0, whole.at.y + y0, x1 - x0, y1 - y0};
      out.push_back(band);
    }
    return out;
  }

  // The fastest way to copy a large turned picture: whole (its bare
  // corners blended, to no effect), or in bands of 1, 4 or 16 rows each
  // cut to what shows (fewer pixels, more calls). Each is timed here,
  // untimed, at its best of three.
  std::vector<Step> fastestOf(const Step& whole) {
    std::vector<std::vector<Step>> ways{
        {whole}, bands(whole, 1), bands(whole, 4), bands(whole, 16)};
    size_t best = 0;
    double bestTime = 1e9;
    for (size_t k = 0; k < ways.size(); ++k) {
      replay(ways[k]);  // what SDL works out on a first copy
      for (int n = 0; n < 3; ++n) {
        auto start = std::chrono::steady_clock::now();
        replay(ways[k]);
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (t < bestTime) bestTime = t, best = k;
      }
    }
    return ways[best];
  }

  void lock(Step& s) {
    void* px = nullptr;
    SDL_LockTexture(s.picture, nullptr, &px, &s.pitch);
    s.pixels = static_cast<const uint32_t*>(px);
    SDL_UnlockTexture(s.picture);  // a software texture's pixels stay where they are
  }

  // The part of a copied picture that shows; an opaque picture is copied,
  // not blended.
  SDL_Texture* cropped(const Call& c, const SDL_Rect& at, SDL_BlendMode& blend) {
    uint64_t mod = uint64_t(c.color.r) << 24 | uint64_t(c.color.g) << 16 |
                   uint64_t(c.color.b) << 8 | c.color.a;
    uint64_t key = (c.picture * 1000003u ^ (uint64_t(at.x - c.dst.x) << 40) ^
                    (uint64_t(at.y - c.dst.y) << 20) ^ (uint64_t(at.w) << 8) ^ uint64_t(at.h)) *
                       0x9E3779B97F4A7C15ull ^
                   mod;
    Copy& copy = copies_[key];
    copy.lastFrame = frame_;
    SDL_Texture* tex = copy.tex;
    if (!tex) {
      void* src = nullptr;
      int pitch = 0;
      if (SDL_LockTexture(c.texture, nullptr, &src, &pitch) != 0) return nullptr;
      tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              at.w, at.h);
      void* dst = nullptr;
      int dstPitch = 0;
      SDL_LockTexture(tex, nullptr, &dst, &dstPitch);
      for (int y = 0; y < at.h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(dst) + size_t(y) * dstPitch);
        std::memcpy(row,
                    static_cast<const char*>(src) +
                        static_cast<size_t>(at.y - c.dst.y + y) * pitch +
                        static_cast<size_t>(at.x - c.dst.x) * 4,
                    static_cast<size_t>(at.w) * 4);
        if (mod != 0xFFFFFFFFu) bake(row, at.w, c.color);  // its opacity and tint baked in
      }
      SDL_UnlockTexture(tex);
      SDL_UnlockTexture(c.texture);
      copy.tex = tex;
    }
    if (blend == SDL_BLENDMODE_BLEND && c.color.a == 255 && opaqueWhole(c))
      blend = SDL_BLENDMODE_NONE;
    return tex;
  }

  // Modulation as SDL applies it: channel × mod / 255.
  static void bake(uint32_t* row, int n, SDL_Color m) {
    for (int i = 0; i < n; ++i) {
      uint32_t p = row[i];
      row[i] = ((p >> 24) * m.a / 255) << 24 | ((p >> 16 & 0xFF) * m.r / 255) << 16 |
               ((p >> 8 & 0xFF) * m.g / 255) << 8 | (p & 0xFF) * m.b / 255;
    }
  }

  // Whether the whole picture a copy shows (not only the part within its
  // clip) is opaque.
  bool opaqueWhole(const Call& c) {
    auto known = opaque_.find(c.picture);
    if (known != opaque_.end()) return known->second;
    void* px = nullptr;
    int pitch = 0;
    bool all = SDL_LockTexture(c.texture, nullptr, &px, &pitch) == 0;
    for (int y = 0; all && y < c.dst.h; ++y) {
      auto* row = reinterpret_cast<const uint32_t*>(static_cast<char*>(px) + size_t(y) * pitch);
      for (int x = 0; all && x < c.dst.w; ++x) all = (row[x] >> 24) == 0xFF;
    }
    if (px) SDL_UnlockTexture(c.texture);
    return opaque_[c.picture] = all;
  }

  // A turned quad drawn once, tinted, into a transparent picture of what
  // shows of it (drawn in a scratch surface by a renderer of its own).
  SDL_Texture* turned(const Call& c, const SDL_Rect& at) {
    SDL_Texture*& source = sources_[c.picture];
    if (!source) {
      void* src = nullptr;
      int pitch = 0, w = 0, h = 0;
      SDL_QueryTexture(c.texture, nullptr, nullptr, &w, &h);
      if (SDL_LockTexture(c.texture, nullptr, &src, &pitch) != 0) return nullptr;
      source =
          SDL_CreateTexture(painter_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
      SDL_UpdateTexture(source, nullptr, src, pitch);
      SDL_UnlockTexture(c.texture);
    }
    SDL_Rect area{0, 0, at.w, at.h};
    SDL_RenderSetClipRect(painter_, &area);
    SDL_SetRenderDrawBlendMode(painter_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(painter_, 0, 0, 0, 0);
    SDL_RenderFillRect(painter_, &area);
    std::array<SDL_Vertex, 4> v = c.vertices;
    for (SDL_Vertex& p : v) p.position.x -= at.x, p.position.y -= at.y;
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(painter_, source, v.data(), 4, indices, 6);
    SDL_RenderFlush(painter_);
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, at.w, at.h);
    if (!tex) return nullptr;
    SDL_UpdateTexture(tex, nullptr, scratch_->pixels, scratch_->pitch);
    turned_.push_back(tex);
    return tex;
  }

  struct Copy {
    SDL_Texture* tex = nullptr;
    uint64_t lastFrame = 0;
  };
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
  SDL_Surface* scratch_;
  SDL_Renderer* painter_;
  SDL_Rect output_;
  uint64_t frame_ = 0;
  std::unordered_map<uint64_t, Copy> copies_;           // by picture and part
  std::unordered_map<uint64_t, SDL_Texture*> sources_;  // the game's pictures, the painter's copy
  std::unordered_map<uint64_t, bool> opaque_;           // whether each picture is
  std::vector<SDL_Texture*> turned_;                    // this frame's
};

// Sums over the frames of a benchmark: the frames, their floors and their
// copy bounds, each paired with its frame.
struct Totals {
  double frame = 0, floor = 0, copy = 0;
  long frames = 0, calls = 0, beaten = 0;
};

using Clock = std::chrono::steady_clock;
inline double since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// One frame drawn by draw() (timed, until SDL has drawn everything it
// queued), then its floor and copy bound (timed), and the floor's pictures
// made between them (untimed).
template <class Draw>
double pairFrame(Renderer& renderer, Floor& floor, Totals& t, Draw draw) {
  std::vector<Call> calls;
  renderer.recordCalls(&calls);
  auto start = Clock::now();
  draw();
  SDL_RenderFlush(renderer.sdl());
  double frame = since(start);
  renderer.recordCalls(nullptr);
  std::vector<Step> steps = floor.prepare(calls);
  // The best of three (of up to sixty when the frame came out faster): a
  // replay the machine interrupted is not the floor. Twelve still let a
  // frame in a few thousand come out under a floor that a busy moment of
  // the machine had slowed; sixty let none in 25 000.
  double flo = 1e9, copy = 1e9;
  for (int k = 0; k < 3 || (flo > frame && k < 60); ++k) {
    start = Clock::now();
    floor.replay(steps);
    flo = std::min(flo, since(start));
    start = Clock::now();
    floor.copyRows(steps);
    copy = std::min(copy, since(start));
  }
  floor.endFrame();
  t.frame += frame, t.floor += flo, t.copy += copy;
  t.frames += 1, t.calls += static_cast<long>(calls.size());
  if (frame < flo) ++t.beaten;
  return frame;
}

inline void report(benchmark::State& state, const Totals& t) {
  double n = std::max<long>(t.frames, 1);
  state.counters["frame_ms"] = t.frame / n * 1e3;
  state.counters["floor_ms"] = t.floor / n * 1e3;
  state.counters["copy_bound_ms"] = t.copy / n * 1e3;
  state.counters["frame_over_floor"] = t.floor > 0 ? t.frame / t.floor : 0;
  state.counters["frames_under_floor"] = double(t.beaten);
  state.counters["calls_per_frame"] = double(t.calls) / n;
}

// Plays framesPerRun frames of a fresh scene per run, made by make() and
// dropped untimed; step(scene) advances it one frame and renderer(scene) is
// what draws it. The run's time is the frames' own (use UseManualTime).
template <class Make, class Advance, class RendererOf>
void pairedRuns(benchmark::State& state, int framesPerRun, Make make, Advance step,
                RendererOf rendererOf) {
  Totals t;
  for (auto _ : state) {
    auto scene = make();
    Renderer& r = rendererOf(*scene);
    Floor floor(r.outputWidth(), r.outputHeight());
    double run = 0;
    for (int k = 0; k < framesPerRun; ++k) run += pairFrame(r, floor, t, [&] { step(*scene); });
    state.SetIterationTime(run);
    floor.clearCache();
  }
  report(state, t);
}

}  // namespace drawfloor
