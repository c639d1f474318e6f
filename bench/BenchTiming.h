#pragma once

// Timing helpers shared by the benchmarks.
#include <benchmark/benchmark.h>

namespace benchtiming {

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

}  // namespace benchtiming
