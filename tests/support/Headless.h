#pragma once

#include <memory>
#include <string>

#include "mavik/core/MvkCore.h"
#include "platform/app/App.h"
#include "platform/app/Harness.h"
#include "platform/random/Random.h"
#include "platform/time/FrameClock.h"

// A headless game runtime for one test: a fresh clock, random source and
// core, a device of the given size, and the harness to drive it.
struct Headless {
  explicit Headless(int width = 480, int height = 800, bool withCore = true,
                    const std::string& languageCode = "en-US") {
    FrameClock::main().reset();
    Random::main().seed(1);
    MvkCore::resetForTests();
    AppConfig config;
    config.headless = true;
    config.device.screenWidth = width;
    config.device.screenHeight = height;
    config.device.languageCode = languageCode;
    app = std::make_unique<App>(config);
    harness = std::make_unique<Harness>(*app);
    if (withCore) {
      core = std::make_shared<MvkCore>(480, 800);
      app->stage().addChild(core);
    }
  }
  ~Headless() {
    MvkCore::currentScreen = nullptr;
    FrameClock::main().reset();
    core.reset();
    harness.reset();
    app.reset();
    MvkCore::resetForTests();
  }

  Stage& stage() { return app->stage(); }

  std::unique_ptr<App> app;
  std::unique_ptr<Harness> harness;
  std::shared_ptr<MvkCore> core;
};

// A solid bitmap of one straight 0xAARRGGBB colour.
inline BitmapPtr solid(int w, int h, uint32_t argb) {
  return Bitmap::create(w, h, Bitmap::premultiply(argb));
}
