// The game screen: building it (layout, board, the blurred backdrop) at
// 1080 × 1920 with the art cache warm and cold; and the busiest moment of
// the board, a chain of three explosions on level 24's 6 × 4 board, played
// inside the real screen, against the raw-SDL floor of the same frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "RawFloor.h"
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

// Stars at (1, 1) and (2, 1), and down the diagonal to (4, 3): the move sets
// off three explosions in a row; every other cell of level 24 holds a number.
struct Chain {
  World world;
  std::shared_ptr<GameScreen> screen;
  static constexpr int FRAMES = 200;  // the move and the three explosions

  Chain(int w, int h) : world(w, h) {
    screen = world.open(24);
    for (int k = 0; k < 100; ++k) world.app->frame();  // the backdrop faded in
    GameMap& board = *screen->gameMap();
    board.hooks.playSound = [](const std::string&) {};
    for (auto& t : board.tiles()) {
      bool star = (t->i == 1 && t->j == 1) || (t->i == 2 && t->j == 1) ||
                  (t->i == 3 && t->j == 2) || (t->i == 4 && t->j == 3);
      t->setValue(star ? 10 : 1 + (t->i * 3 + t->j * 5) % 4);
    }
    for (int k = 0; k < 60; ++k) world.app->frame();
    board.pressTile(board.getTile(1, 1));
    board.dragTile(board.getTile(2, 1));
  }
};

void BM_GameScreenBusiestFrame(benchmark::State& state) {
  int quads = 0;
  int frames = rawfloor::timeFreshScenes(
      state, Chain::FRAMES,
      [&state] { return std::make_unique<Chain>(state.range(0), state.range(1)); },
      [&quads](Chain& c) {
        c.world.app->frame();
        quads += c.world.app->renderer().quadsDrawn();
      });
  rawfloor::reportPerFrame(state, frames, quads);
}
BENCHMARK(BM_GameScreenBusiestFrame)
    ->Args({480, 800})
    ->Args({1080, 1920})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_GameScreenBusiestFloor(benchmark::State& state) {
  Chain c(state.range(0), state.range(1));
  rawfloor::timeFloor(state, *c.world.app, Chain::FRAMES);
}
BENCHMARK(BM_GameScreenBusiestFloor)
    ->Args({480, 800})
    ->Args({1080, 1920})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
