#pragma once

// The floor of a frame: every quad our renderer drew, replayed as one raw
// SDL_RenderCopyEx each (the extra passes of washes and multiplies count
// as our overhead).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/app/App.h"
#include "platform/display/Node.h"
#include "platform/render/Renderer.h"

namespace rawfloor {

// A quad as the screen shows it: its bitmap and where.
struct Quad {
  const Bitmap* bmp;
  Matrix m;
  double alpha;
};

// One recorded frame: the visible quads, how many the renderer drew, and
// the pictures it showed that nothing else keeps (a counter's old text).
struct Frame {
  std::vector<Quad> quads;
  int drawn = 0;
  std::vector<BitmapPtr> keep;
};

inline void collect(const Node& n, const Matrix& parent, double alpha, Frame& out) {
  if (!n.visible || alpha * n.alpha <= 0) return;
  Matrix m = parent * n.localMatrix();
  if (const Bitmap* b = n.contentBitmap()) {
    out.quads.push_back({b, m, alpha * n.alpha});
    if (auto* shown = dynamic_cast<const BitmapNode*>(&n)) out.keep.push_back(shown->bitmap);
  }
  for (auto& c : n.children()) collect(*c, m, alpha * n.alpha, out);
}

inline Frame record(const Node& stage, int drawn) {
  Frame f;
  collect(stage, Matrix{}, 1, f);
  f.drawn = drawn;
  return f;
}

// Replays a frame; returns the quads drawn.
inline int replay(Renderer& r, const Frame& f) {
  SDL_Renderer* sdl = r.sdl();
  SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
  SDL_RenderClear(sdl);
  int quads = 0;
  if (f.quads.empty()) return 0;
  for (int k = 0; k < f.drawn; ++k) {
    const Quad& q = f.quads[k % f.quads.size()];
    SDL_Texture* tex = r.texture(*q.bmp);
    if (!tex) continue;
    double sx = std::hypot(q.m.a, q.m.b), sy = std::hypot(q.m.c, q.m.d);
    SDL_FRect dst{float(q.m.tx), float(q.m.ty), float(q.bmp->width() * sx),
                  float(q.bmp->height() * sy)};
    SDL_FPoint pivot{0, 0};
    SDL_SetTextureAlphaMod(tex, Uint8(q.alpha * 255));
    SDL_RenderCopyExF(sdl, tex, nullptr, &dst, std::atan2(q.m.b, q.m.a) * 180 / M_PI, &pivot,
                      SDL_FLIP_NONE);
    ++quads;
  }
  return quads;
}

// The figures per frame of a benchmark that drew frames frames (and quads
// quads in all, when counted).
inline void reportPerFrame(benchmark::State& state, int frames, int quads = -1) {
  state.counters["per_frame_us"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (quads >= 0) state.counters["quads_per_frame"] = double(quads) / frames;
}

// Times draw(scene) over framesPerRun frames, each run on a fresh scene that
// make() builds untimed (and that is dropped untimed), so nothing piles up
// between runs; returns the frames timed.
template <class Make, class Draw>
int timeFreshScenes(benchmark::State& state, int framesPerRun, Make make, Draw draw) {
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = make();
    state.ResumeTiming();
    for (int k = 0; k < framesPerRun; ++k) draw(*scene);
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
    frames += framesPerRun;
  }
  return frames;
}

// The floor of app's next frames: recorded once, then replayed as raw SDL
// calls in every run.
inline void timeFloor(benchmark::State& state, App& app, int frameCount) {
  std::vector<Frame> recorded;
  for (int k = 0; k < frameCount; ++k) {
    app.frame();
    recorded.push_back(record(app.stage(), app.renderer().quadsDrawn()));
  }
  int frames = 0, quads = 0;
  for (auto _ : state) {
    for (const auto& f : recorded) quads += replay(app.renderer(), f);
    frames += frameCount;
  }
  reportPerFrame(state, frames, quads);
}

}  // namespace rawfloor
