// The busiest moment of the game: a chain of three explosions on a 6 × 4
// board whose every other cell is numbered (three star bursts, up to nine
// fragment bursts of 60 particles each, a trail, the shake). Measured per
// frame: the game's own work without drawing, and the whole
// software-rendered frame paired with its floor.
#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "DrawFloor.h"
#include "game/tilemap/BoardHost.h"
#include "game/tilemap/GameMap.h"
#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkScreen.h"
#include "platform/app/App.h"
#include "platform/random/Random.h"
#include "platform/time/FrameClock.h"

namespace {

struct Host : MvkScreen, BoardHost {
  int score = 0;
  int currentScore() const override { return score; }
  void setCurrentScore(int s) override { score = s; }
  int scoreObjective() const override { return 100000; }
  void endGame() override {}
  void enableShuffleButton() override {}
};

struct Chain {
  std::unique_ptr<App> app;
  std::shared_ptr<MvkCore> core;
  std::shared_ptr<Host> host;
  std::shared_ptr<GameMap> board;

  explicit Chain(int w, int h) {
    FrameClock::main().reset();
    MvkCore::resetForTests();
    Random::main().seed(11);
    AppConfig config;
    config.headless = true;
    config.device.screenWidth = w, config.device.screenHeight = h;
    app = std::make_unique<App>(config);
    core = std::make_shared<MvkCore>(480, 800);
    app->stage().addChild(core);
    host = std::make_shared<Host>();
    MvkCore::switchToScreen(host);
    board = std::make_shared<GameMap>(false, GameMap::Grid(6, std::vector<int>(4, 1)));
    board->hooks.playSound = [](const std::string&) {};
    board->x = 60 * MvkCore::scale, board->y = 250 * MvkCore::scale;
    host->addChild(board);
    for (int k = 0; k < 60; ++k) app->frame();
  }
  ~Chain() {
    board->dispose();
    MvkCore::shutdown();
    FrameClock::main().reset();
    MvkCore::resetForTests();
  }

  // Stars at (0, 1) and (1, 1), and down the diagonal to (3, 3): the move
  // sets off three explosions in a row. Every other cell holds a number.
  void arm() {
    for (auto& t : board->tiles()) {
      bool star = (t->i == 0 && t->j == 1) || (t->i == 1 && t->j == 1) ||
                  (t->i == 2 && t->j == 2) || (t->i == 3 && t->j == 3);
      t->setValue(star ? 10 : 1 + (t->i * 3 + t->j * 5) % 4);
    }
    for (int k = 0; k < 60; ++k) app->frame();
    board->pressTile(board->getTile(0, 1));
    board->dragTile(board->getTile(1, 1));
  }
  static constexpr int FRAMES = 200;  // the move and the three explosions
};

// Each run on a fresh, armed board.
template <class Draw>
int timeChain(benchmark::State& state, Draw draw) {
  return benchtiming::timeFreshScenes(
      state, Chain::FRAMES,
      [&state] {
        auto c = std::make_unique<Chain>(state.range(0), state.range(1));
        c->arm();
        return c;
      },
      draw);
}

void BM_BusiestMomentLogic(benchmark::State& state) {
  int frames = timeChain(state, [](Chain&) {
    FrameClock::main().advance(App::FRAME);
    MvkCore::stage->enterFrame();
  });
  benchtiming::reportPerFrame(state, frames);
}
// Each run builds and arms a board untimed (about half a second at 1080 ×
// 1920) around a timed part of under a millisecond: left to itself the
// library would repeat it hundreds of times. Twenty runs are 4000 frames.
BENCHMARK(BM_BusiestMomentLogic)
    ->Args({480, 800})
    ->Args({1080, 1920})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// Each frame software-rendered, paired with its floor (the same SDL calls
// through the fastest path, DrawFloor.h) and the memory-copy bound.
void BM_BusiestMomentFrame(benchmark::State& state) {
  drawfloor::pairedRuns(
      state, Chain::FRAMES,
      [&state] {
        auto c = std::make_unique<Chain>(state.range(0), state.range(1));
        c->arm();
        return c;
      },
      [](Chain& c) { c.app->frame(); }, [](Chain& c) -> Renderer& { return c.app->renderer(); });
}
BENCHMARK(BM_BusiestMomentFrame)
    ->Args({480, 800})
    ->Args({1080, 1920})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
