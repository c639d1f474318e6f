#pragma once

// Each frame of a benchmark paired with its floor (FloorReplay.h: the
// fastest replay of the pixels it draws) and the memory-copy bound of the
// pixels it changed. Each frame is timed, its floor made (untimed) and
// timed right after it, the best of three replays (of up to sixty when the
// frame came out faster: a replay the machine interrupted is not the
// floor), in the same process, on the same core. The floor's pixels are
// compared with the frame's after each frame: floor_pixels_off counts
// those that differ (none, or the floor is not the frame's).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "FloorReplay.h"
#include "platform/render/Renderer.h"

namespace drawfloor {

// Sums over the frames of a benchmark.
struct Totals {
  double frame = 0, floor = 0, copy = 0, worst = 0;
  long frames = 0, calls = 0, beaten = 0, off = 0;
  double drawn = 0, damaged = 0, changed = 0;
};

using Clock = std::chrono::steady_clock;
inline double since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The floor of a renderer's frames, from the output as it stands.
inline std::unique_ptr<Replay> floorOf(Renderer& renderer) {
  auto floor = std::make_unique<Replay>(renderer.outputWidth(), renderer.outputHeight());
  floor->start(renderer.readOutput()->data());
  return floor;
}

// One frame drawn by draw() (timed, until SDL has drawn everything it
// queued), then its floor and copy bound (timed).
template <class Draw>
double pairFrame(Renderer& renderer, Replay& floor, Totals& t, Draw draw) {
  std::vector<Call> calls;
  renderer.recordCalls(&calls);
  auto start = Clock::now();
  draw();
  SDL_RenderFlush(renderer.sdl());
  double frame = since(start);
  renderer.recordCalls(nullptr);
  floor.prepare(calls);
  double flo = 1e9, copy = 1e9;
  for (int k = 0; k < 3 || (flo > frame && k < 60); ++k) {
    floor.restore();
    start = Clock::now();
    floor.run();
    flo = std::min(flo, since(start));
    start = Clock::now();
    floor.copyBound();
    benchmark::ClobberMemory();
    copy = std::min(copy, since(start));
  }
  if (!calls.empty()) {
    BitmapPtr shown = renderer.readOutput();
    t.off += floor.differing(shown->data(), shown->width() * 4);
  }
  t.frame += frame, t.floor += flo, t.copy += copy, t.worst = std::max(t.worst, frame);
  t.frames += 1, t.calls += static_cast<long>(calls.size());
  t.drawn += double(floor.pixelsDrawn()), t.damaged += double(floor.pixelsDamaged());
  t.changed += double(floor.pixelsChanged());
  if (frame < flo) ++t.beaten;
  return frame;
}

inline void report(benchmark::State& state, const Totals& t) {
  double n = std::max<long>(t.frames, 1);
  state.counters["frame_ms"] = t.frame / n * 1e3;
  state.counters["worst_frame_ms"] = t.worst * 1e3;
  state.counters["floor_ms"] = t.floor / n * 1e3;
  state.counters["copy_bound_ms"] = t.copy / n * 1e3;
  state.counters["frame_over_floor"] = t.floor > 0 ? t.frame / t.floor : 0;
  state.counters["frames"] = double(t.frames);
  state.counters["frames_under_floor"] = double(t.beaten);
  state.counters["floor_pixels_off"] = double(t.off);
  state.counters["calls_per_frame"] = double(t.calls) / n;
  state.counters["damaged_px"] = t.damaged / n;
  state.counters["floor_px"] = t.drawn / n;
  state.counters["changed_px"] = t.changed / n;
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
    auto floor = floorOf(r);
    double run = 0;
    for (int k = 0; k < framesPerRun; ++k) run += pairFrame(r, *floor, t, [&] { step(*scene); });
    state.SetIterationTime(run);
  }
  report(state, t);
}

}  // namespace drawfloor
