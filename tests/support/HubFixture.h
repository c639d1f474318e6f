#pragma once

#include <string>
#include <vector>

#include "game/Locale.h"
#include "game/Registry.h"
#include "game/WebLinks.h"
#include "game/meta/Player.h"
#include "game/screens/Screens.h"
#include "game/screens/TitleScreen.h"
#include "mavik/core/MvkCore.h"
#include "mavik/save/MvkSave.h"
#include "platform/time/WallClock.h"
#include "support/FakeKeyValueStore.h"
#include "support/Headless.h"

// The hub in one test: a headless 480 × 800 game with a fresh profile
// saved in memory, English, a calendar standing at 2026-03-07 10:00:00 UTC,
// and a browser that records the pages it is asked to open.
struct HubFixture : Headless {
  static constexpr int64_t TEN_O_CLOCK = 1772877600000;  // 2026-03-07 10:00:00 UTC

  explicit HubFixture(int width = 480, int height = 800) : Headless(width, height) {
    WallClock::set(TEN_O_CLOCK);
    Registry::player = std::make_shared<Player>("player0");
    MvkCore::localSave = std::make_shared<MvkSave>();
    MvkCore::localSave->bind("Vessa");
    MvkCore::localSave->registerProfile(Registry::player);
    Registry::loadLocalSave();
    Locale::lang = 0;
    Registry::player->locale = 0;
    WebLinks::browser = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
  }
  ~HubFixture() {
    MvkCore::shutdown();
    WebLinks::browser = nullptr;
    WebLinks::termsOfService.clear();
    WebLinks::privacyPolicy.clear();
    MvkCore::localSave.reset();
    Registry::resetForTests();
    Locale::lang = -1;
    WallClock::set(std::nullopt);
  }

  Player& player() { return *Registry::player; }
  // What the store holds for the profile since the last save.
  const nlohmann::json& saved() { return store.store->onDisk["player0"]; }

  std::shared_ptr<TitleScreen> openTitle(bool openHelp = false) {
    Screens::openTitle(openHelp);
    harness->frames(1);
    return title();
  }
  std::shared_ptr<TitleScreen> title() {
    return std::dynamic_pointer_cast<TitleScreen>(MvkCore::currentScreen);
  }
  bool tap(const std::string& name) { return harness->tapNode(name); }
  bool shown(const std::string& name) {
    Node* n = harness->find(name);
    return n && Harness::isShown(*n);
  }
  std::string textOf(const std::string& name) {
    Node* n = harness->find(name);
    return n && n->text() ? *n->text() : "<none>";
  }

  FakeStoreScope store;
  std::vector<std::string> opened;
};
