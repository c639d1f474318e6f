// The coin fly-in: fifty coins burst out of the end-of-game amount and fly
// to the player's total, which bounces and counts up, over a game-like
// background. Measured per frame over the whole effect: the
// software-rendered frame, paired with its floor (DrawFloor.h).
#include <benchmark/benchmark.h>

#include "DrawFloor.h"
#include "game/Registry.h"
#include "game/hud/DisplayCoins.h"
#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkScreen.h"
#include "mavik/utils/MvkArt.h"
#include "platform/app/App.h"
#include "platform/random/Random.h"
#include "platform/time/FrameClock.h"

namespace {

struct FlyIn {
  std::unique_ptr<App> app;
  std::shared_ptr<MvkCore> core;
  std::shared_ptr<MvkScreen> screen;
  std::shared_ptr<DisplayCoins> total, won;

  FlyIn(int w, int h) {
    FrameClock::main().reset();
    MvkCore::resetForTests();
    Random::main().seed(5);
    AppConfig config;
    config.headless = true;
    config.device.screenWidth = w, config.device.screenHeight = h;
    app = std::make_unique<App>(config);
    core = std::make_shared<MvkCore>(480, 800);
    app->stage().addChild(core);
    Registry::player = std::make_shared<Player>();
    Registry::player->totalCoins = 1250;
    auto bg = BitmapNode::create(MvkArt::getBmpNamedAtFrame("BGLandscape", 1));
    core->addChild(bg);
    screen = std::make_shared<MvkScreen>();
    MvkCore::switchToScreen(screen);
    double s = MvkCore::scale;
    total = DisplayCoins::create(1250, 1.25, 22, 0xFFFFFF, 150, 40, "", 3);
    total->x = 270 * s, total->y = 92 * s;
    screen->addChild(total);
    won = DisplayCoins::create(10, 1.5, 48, 0xFFFFFF, 0, 0, "+", 4);
    won->x = 180 * s, won->y = 430 * s;
    screen->addChild(won);
    for (int k = 0; k < 10; ++k) app->frame();
  }
  ~FlyIn() {
    MvkCore::shutdown();
    Registry::resetForTests();
    FrameClock::main().reset();
    MvkCore::resetForTests();
  }
  void launch() {
    won->launchAddCoinFX(10, total->localToGlobal(total->getPointCoins()), total,
                         total->txtTotalCoins());
    Registry::player->totalCoins += 10;
  }
  // The burst, the flights (up to 35 frames + 0.5 s) and the bounce (to 1.3 s).
  static constexpr int FRAMES = 84;
};

void BM_CoinFlyInFrame(benchmark::State& state) {
  drawfloor::pairedRuns(
      state, FlyIn::FRAMES,
      [&state] {
        auto f = std::make_unique<FlyIn>(state.range(0), state.range(1));
        f->launch();
        return f;
      },
      [](FlyIn& f) { f.app->frame(); }, [](FlyIn& f) -> Renderer& { return f.app->renderer(); });
}
BENCHMARK(BM_CoinFlyInFrame)
    ->Args({480, 800})
    ->Args({1080, 1920})
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
