// The board's costliest rule steps, each run inside one touch or one frame:
// a spawn that draws all 200 times before it shuffles, and the shuffle of a
// full 6 × 6 board. Both should stay far below a frame (16 ms).
#include <benchmark/benchmark.h>

#include "game/tilemap/GameMap.h"
#include "platform/random/Random.h"
#include "platform/time/FrameClock.h"

namespace {

GameMap::Grid fullGrid(int w, int h, int code) {
  return GameMap::Grid(w, std::vector<int>(h, code));
}

void BM_SpawnThatEndsInAShuffle(benchmark::State& state) {
  Random::main().seed(3);
  for (auto _ : state) {
    state.PauseTiming();
    FrameClock::main().reset();
    // Two stars side by side pass the star-pair test; the empty cell beyond
    // the hole never qualifies, so all 200 draws fail.
    GameMap board(false, GameMap::Grid{{2}, {2}, {0}, {1}});
    state.ResumeTiming();
    board.addTile(-1, -1, -1, true);
    benchmark::DoNotOptimize(board.tiles().front()->isLocked);
  }
  FrameClock::main().reset();
}
BENCHMARK(BM_SpawnThatEndsInAShuffle);

void BM_ShuffleOfAFullBoard(benchmark::State& state) {
  Random::main().seed(3);
  for (auto _ : state) {
    state.PauseTiming();
    FrameClock::main().reset();
    GameMap board(false, fullGrid(6, 6, 2));
    board.tiles()[7]->setValue(5);
    state.ResumeTiming();
    board.shuffleAll();
    benchmark::DoNotOptimize(board.tiles().front()->isLocked);
  }
  FrameClock::main().reset();
}
BENCHMARK(BM_ShuffleOfAFullBoard);

}  // namespace
