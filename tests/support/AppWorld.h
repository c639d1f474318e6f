#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Main.h"
#include "game/Locale.h"
#include "game/Registry.h"
#include "game/Skin.h"
#include "game/WebLinks.h"
#include "game/meta/LocalNotifications.h"
#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkScreen.h"
#include "platform/services/Services.h"
#include "platform/store/KeyValueStore.h"
#include "platform/time/WallClock.h"
#include "support/FakeNotificationService.h"
#include "support/Headless.h"

// Ends the application a test started (its screens, then main) and
// forgets the process-wide state it left: profile, language, skins,
// services, store folder, calendar.
inline void endApplication(std::shared_ptr<Main>& main) {
  MvkCore::shutdown();
  if (main) main->removeFromParent();
  main.reset();
  MvkCore::localSave.reset();
  Registry::resetForTests();
  Locale::lang = -1;
  Skin::setINumber(0);
  Skin::iColor = Skin::iTile = 0;
  LocalNotifications::resetForTests();
  Services::reset();
  WebLinks::browser = nullptr;
  KeyValueStore::setFolder("");
  WallClock::set(std::nullopt);
}

// The whole application in one test, headless: Main attached to a device of
// the given size and language, its store in the folder given, a notification
// service that records, a calendar standing at 2026-03-07 10:00:00 UTC and a
// browser that records the pages it is asked to open. Services the test sets
// in Services before start() are the ones the application finds.
struct AppWorld {
  static constexpr int64_t TEN_O_CLOCK = 1772877600000;  // 2026-03-07 10:00:00 UTC

  AppWorld(const std::string& saveFolder, int width = 480, int height = 800,
           const std::string& languageCode = "en-US")
      : headless(width, height, false, languageCode) {
    KeyValueStore::setFolder(saveFolder);
    WallClock::set(TEN_O_CLOCK);
    notifications = std::make_shared<FakeNotificationService>();
    LocalNotifications::useService(notifications);
    WebLinks::browser = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
  }
  ~AppWorld() { endApplication(main); }
  AppWorld(const AppWorld&) = delete;
  AppWorld& operator=(const AppWorld&) = delete;

  // Builds the application and attaches it: the whole start-up, then a frame.
  Main& start() {
    main = std::make_shared<Main>();
    headless.stage().addChild(main);
    headless.harness->frames(1);
    return *main;
  }

  Harness& harness() { return *headless.harness; }
  Player& player() { return *Registry::player; }
  std::string screenName() const {
    return MvkCore::currentScreen ? MvkCore::currentScreen->name : "<none>";
  }
  bool shown(const std::string& name) {
    Node* n = harness().find(name, true);
    return n && Harness::isShown(*n);
  }

  Headless headless;
  std::shared_ptr<Main> main;
  std::shared_ptr<FakeNotificationService> notifications;
  std::vector<std::string> opened;
};
