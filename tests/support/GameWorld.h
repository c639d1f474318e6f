#pragma once

#include <memory>
#include <string>

#include "game/Locale.h"
#include "game/Registry.h"
#include "game/SharedBackground.h"
#include "game/meta/MissionVO.h"
#include "mavik/core/MvkCore.h"
#include "mavik/save/MvkSave.h"
#include "platform/store/KeyValueStore.h"
#include "support/Headless.h"
#include "support/SaveTestDir.h"

// The game as the start-up leaves it, headless: a profile saved under
// "Vessa" in a fresh folder, the level table, the language, the shared
// background. Tests then open screens on it.
struct GameWorld {
  explicit GameWorld(int width = 480, int height = 800, int lang = 0) : headless(width, height) {
    KeyValueStore::setFolder(dir.path);
    Registry::player = std::make_shared<Player>("player0");
    MvkCore::localSave = std::make_shared<MvkSave>();
    MvkCore::localSave->bind("Vessa");
    MvkCore::localSave->registerProfile(Registry::player);
    Registry::loadLocalSave();
    Locale::lang = lang;
    SharedBackground::draw(1);
  }
  ~GameWorld() {
    MvkCore::shutdown();
    MvkCore::localSave.reset();
    Registry::resetForTests();
    Locale::lang = -1;
    KeyValueStore::setFolder("");
  }
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  Player& player() { return *Registry::player; }
  MissionVO row(int n) { return MissionVO::forLevel(*Registry::csvLevels, n); }
  void wait(double seconds) { FrameClock::main().advance(seconds); }

  SaveTestDir dir;
  Headless headless;
};
