// The playtest's pace on one core: whole games of the greedy bot through the
// board's rules (the first tiles, every move, each rule step run when due),
// on row 0 (4 × 4), row 12 (5 × 5) and row 24 (6 × 4, six preset stars).
// The goal is 2,000 games a second on row 0; a random game, and a
// lookahead game, which plays every move twice on copies of the board
// (each copy drawing on from the bot's random source, never seeding a
// new one), are measured beside them.
#include <benchmark/benchmark.h>

#include "game/Registry.h"
#include "game/playtest/PlaytestGame.h"
#include "mavik/utils/MvkCSV.h"

namespace {

const std::vector<PlaytestLevel>& levels() {
  static const std::vector<PlaytestLevel> all = [] {
    MvkCSV table(Registry::readLevelTable(), "\t");
    return PlaytestGame::levels(table);
  }();
  return all;
}

void playGames(benchmark::State& state, const char* bot) {
  const PlaytestLevel& level = levels()[state.range(0)];
  int game = 0, moves = 0;
  for (auto _ : state) {
    GameRecord r = PlaytestGame::play(level, PlaytestGame::seedOf(1, level.row, game++), bot);
    moves += r.moves;
    benchmark::DoNotOptimize(r.score);
  }
  state.SetItemsProcessed(game);
  state.counters["moves_per_game"] = double(moves) / std::max(game, 1);
}

void BM_RandomGame(benchmark::State& state) { playGames(state, "random"); }
BENCHMARK(BM_RandomGame)->Arg(0)->Arg(12)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_GreedyGame(benchmark::State& state) { playGames(state, "greedy"); }
BENCHMARK(BM_GreedyGame)->Arg(0)->Arg(12)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_LookaheadGame(benchmark::State& state) { playGames(state, "lookahead"); }
BENCHMARK(BM_LookaheadGame)->Arg(0)->Arg(12)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace
