// A board at rest on a 1080 × 1920 phone, headless: the whole cost of a
// frame (the clock, the tick, and either drawing or finding that nothing on
// screen changed), with unchanged frames skipped and with every frame drawn.
#include <benchmark/benchmark.h>

#include "game/screens/SandboxScreen.h"
#include "mavik/core/MvkCore.h"
#include "platform/app/App.h"
#include "platform/random/Random.h"
#include "platform/time/FrameClock.h"

namespace {

struct RestingBoard {
  std::unique_ptr<App> app;
  std::shared_ptr<MvkCore> core;

  explicit RestingBoard(bool drawEveryFrame) {
    FrameClock::main().reset();
    MvkCore::resetForTests();
    Random::main().seed(5);
    AppConfig config;
    config.headless = true;
    config.device.screenWidth = 1080, config.device.screenHeight = 1920;
    app = std::make_unique<App>(config);
    core = std::make_shared<MvkCore>(480, 800);
    app->stage().addChild(core);
    MvkCore::switchToScreen(std::make_shared<SandboxScreen>(24));
    for (int k = 0; k < 120; ++k) app->frame();  // the first tiles have grown in
    app->redrawEveryFrame = drawEveryFrame;
  }
  ~RestingBoard() {
    MvkCore::shutdown();
    FrameClock::main().reset();
    MvkCore::resetForTests();
  }
};

void BM_BoardAtRestFrame(benchmark::State& state) {
  RestingBoard board(state.range(0) == 0);
  int drawn = 0, frames = 0;
  for (auto _ : state) {
    drawn += board.app->frame();
    ++frames;
  }
  state.counters["drawn_share"] = double(drawn) / frames;
  // What the board's pictures weigh: the renderer's textures (its one copy
  // of the art) and the CPU pixels bitmaps still hold (texts, mostly).
  state.counters["texture_MB"] = double(board.app->renderer().textureBytes()) / (1 << 20);
  state.counters["cpu_pixels_MB"] = double(Bitmap::pixelBytesHeld()) / (1 << 20);
}
BENCHMARK(BM_BoardAtRestFrame)->ArgName("skip")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
