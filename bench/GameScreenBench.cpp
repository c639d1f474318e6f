// The game screen: building it (layout, board, the blurred backdrop) at
// 1080 × 1920 with the art cache warm and cold; and the busiest moment of
// the game, a chain of eight explosions on level 24's board played inside
// the real screen, each frame against its floor (DrawFloor.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "DrawFloor.h"
#include "game/Registry.h"
#include "game/SharedBackground.h"
#include "game/meta/MissionVO.h"
#include "game/screens/GameScreen.h"
#include "game/tilemap/GameMap.h"
#include "mavik/core/MvkCore.h"
#include "mavik/utils/MvkArt.h"
#include "platform/app/App.h"
#include "platform/random/Random.h"
#include "platform/time/FrameClock.h"

namespace {

// The program as the start-up leaves it, without a save on disk.
struct World {
  std::unique_ptr<App> app;
  std::shared_ptr<MvkCore> core;

  World(int w, int h) {
    FrameClock::main().reset();
    MvkCore::resetForTests();
    Random::main().seed(11);
    AppConfig config;
    config.headless = true;
    config.device.screenWidth = w, config.device.screenHeight = h;
    app = std::make_unique<App>(config);
    core = std::make_shared<MvkCore>(480, 800);
    app->stage().addChild(core);
    Registry::player = std::make_shared<Player>();
    Registry::player->hasSeenTuto = true;
    if (!Registry::csvLevels) Registry::loadLevels(Registry::readLevelTable());
    SharedBackground::draw(1);
  }
  ~World() {
    MvkCore::shutdown();
    Registry::resetForTests();
    FrameClock::main().reset();
    MvkCore::resetForTests();
  }
  std::shared_ptr<GameScreen> open(int level) {
    auto screen = std::make_shared<GameScreen>(false, level,
                                               MissionVO::forLevel(*Registry::csvLevels, level));
    MvkCore::switchToScreen(screen);
    return screen;
  }
};

// From construction to the screen attached with its board started.
void BM_GameScreenBuild(benchmark::State& state) {
  bool cold = state.range(2) != 0;
  World world(state.range(0), state.range(1));
  world.open(3);  // the warm case's cache
  for (auto _ : state) {
    state.PauseTiming();
    MvkCore::switchToScreen(std::make_shared<MvkScreen>());
    if (cold) {
      MvkArt::resetForTests();
      SharedBackground::draw(1);  // the shared background stays drawn, as in the game
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(world.open(3));
  }
}
BENCHMARK(BM_GameScreenBuild)
    ->ArgNames({"w", "h", "cold"})
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 1})
    ->Args({480, 800, 0})
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);

// The busiest moment of the game: a chain of eight explosions on level
// 24's board. Nine stars lie so that each explosion reaches the next (the
// pair at (1, 1) and (2, 1), then (3, 2), (3, 0), (2, 2), (4, 3), (4, 1),
// (1, 3), (5, 2)); every other cell holds a number, which bursts into
// fragments when an explosion clears it.
struct Chain {
  World world;
  std::shared_ptr<GameScreen> screen;
  // The slide, eight explosions 0.9 s apart, the last bursts and fragments.
  static constexpr int FRAMES = 520;

  Chain(int w, int h) : world(w, h) {
    screen = world.open(24);
    for (int k = 0; k < 100; ++k) world.app->frame();  // the backdrop faded in
    GameMap& board = *screen->gameMap();
    board.hooks.playSound = [](const std::string&) {};
    const int stars[9][2] = {{1, 1}, {2, 1}, {3, 2}, {3, 0}, {2, 2},
                             {4, 3}, {4, 1}, {1, 3}, {5, 2}};
    for (auto& t : board.tiles()) {
      bool star = std::any_of(std::begin(stars), std::end(stars),
                              [&t](const int* s) { return t->i == s[0] && t->j == s[1]; });
      t->setValue(star ? 10 : 1 + (t->i * 3 + t->j * 5) % 4);
    }
    for (int k = 0; k < 60; ++k) world.app->frame();
    board.pressTile(board.getTile(1, 1));
    board.dragTile(board.getTile(2, 1));
  }
};

// Each frame of the chain, software-rendered on one core, paired with its
// floor (the same SDL calls through the fastest path) and the memory-copy
// bound. Each run builds a fresh screen untimed (seconds at 2160 × 3840).
void BM_GameScreenBusiestChain(benchmark::State& state) {
  drawfloor::pairedRuns(
      state, Chain::FRAMES,
      [&state] { return std::make_unique<Chain>(state.range(0), state.range(1)); },
      [](Chain& c) { c.world.app->frame(); },
      [](Chain& c) -> Renderer& { return c.world.app->renderer(); });
}
BENCHMARK(BM_GameScreenBusiestChain)
    ->Args({480, 800})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameScreenBusiestChain)
    ->Args({1080, 1920})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameScreenBusiestChain)
    ->Args({2160, 3840})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
