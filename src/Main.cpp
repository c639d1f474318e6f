#include "Main.h"

#include <stdexcept>

#include "game/ArtCatalogue.h"
#include "game/Assets.h"
#include "game/Locale.h"
#include "game/Registry.h"
#include "game/SharedBackground.h"
#include "game/Skin.h"
#include "game/WebLinks.h"
#include "game/hud/ConsentPopup.h"
#include "game/hud/DamagedSaveNotice.h"
#include "game/hud/SaveFailedNotice.h"
#include "game/meta/LocalNotifications.h"
#include "game/meta/OutsideServices.h"
#include "game/meta/Player.h"
#include "game/screens/GameScreen.h"
#include "game/screens/Screens.h"
#include "game/screens/TitleScreen.h"
#include "mavik/save/MvkSave.h"
#include "mavik/ui/MvkFocus.h"
#include "mavik/ui/MvkPopup.h"
#include "mavik/utils/MvkArt.h"
#include "platform/DataDir.h"
#include "platform/store/KeyValueStore.h"

namespace {

constexpr const char* PROFILE = "player0";
constexpr const char* STORE = "Vessa";
constexpr double MUSIC_VOLUME = 0.3;
constexpr double CONSENT_FONT_SIZE = 18;

}  // namespace

Main::Main() : MvkCore(480, 800) {
  // The core itself reaches no service, so starting them after it changes nothing.
  OutsideServices::start();
  Assets::sfxGroup().play(Assets::MUSIC_CUE, MUSIC_VOLUME, 0, -1);
}

Main::~Main() { unlisten(); }

void Main::onAddedToStage() {
  MvkCore::onAddedToStage();
  startUp();
}

void Main::onRemovedFromStage() {
  unlisten();
  MvkCore::onRemovedFromStage();
}

void Main::startUp() {
  LocalNotifications::init();
  LocalNotifications::cancelAllNotifications();

  Registry::player = std::make_shared<Player>(PROFILE);
  localSave = std::make_shared<MvkSave>();
  localSave->bind(STORE);
  // A save that fails is told, once, on screen and on standard error.
  localSave->onWriteFailed = SaveFailedNotice::show;
  localSave->registerProfile(Registry::player);
  Registry::loadLocalSave();  // throws, before anything is shown, on a table the game can not play
  checkArt();
  Player& player = *Registry::player;

  Assets::sfxGroup().setMute(player.isSoundOff);
  OutsideServices::startAds();
  listen();

  Locale::chooseLanguage(player.locale, stage->device().languageCode);
  // Damaged beyond its backup, the progress starts anew: the player is told once.
  if (localSave->lostRecord()) DamagedSaveNotice::show(KeyValueStore::folder());
  localSave->saveAll();

  Skin::setINumber(player.skinNumber);
  Skin::iColor = player.skinColor;
  Skin::iTile = player.skinTile;

  Registry::nbBGFrames = ArtCatalogue::BGLandscape.create()->totalFrames();
  SharedBackground::draw(player.iBGLandscape);

  if (firstScreen) {
    firstScreen();
  } else if (!player.hasValidatedConsent) {
    auto consent = std::make_shared<ConsentPopup>(acceptConsent, CONSENT_FONT_SIZE);
    addChild(consent);
  } else {
    acceptConsent();
  }
}

void Main::acceptConsent() {
  Registry::player->hasValidatedConsent = true;
  localSave->saveAll();
  Screens::openTitle();
}

// Each need is checked twice, first against the catalogue's entry, then against the symbol's own
// file. The first failure throws and ends the check.
void Main::checkArt() {
  const std::string catalogue = "art/catalogue.json";
  for (const ArtCatalogue::Need& need : ArtCatalogue::needs()) {
    const ArtCatalogue::Entry* entry = ArtCatalogue::find(need.name);
    if (!entry)
      throw std::runtime_error(DataDir::path(catalogue) + ": symbol " + need.name + " is missing");
    // An entry without "frames" is parsed as 0, so it fails here even when one frame is enough.
    if (entry->frames < need.frames)
      throw std::runtime_error(DataDir::path(catalogue) + ": symbol " + need.name + " has " +
                               std::to_string(entry->frames) + " frames, the game needs " +
                               std::to_string(need.frames));
    std::string file = DataDir::path("art/" + need.name + ".svg");
    int frames = 0;
    try {
      // The error is thrown again with the file's path in front, so that the message tells which
      // picture failed.
      frames = MvkArt::findSymbol(need.name)->frameCount();
    } catch (const std::exception& e) {
      throw std::runtime_error(file + ": " + e.what());
    }
    // A symbol that reports 0 frames counts as one still picture: it meets a need of 1, but not a
    // need of 2.
    if (std::max(frames, 1) < need.frames)
      throw std::runtime_error(file + ": " + std::to_string(std::max(frames, 1)) +
                               " frames, the game needs " + std::to_string(need.frames));
  }
}

// Dropping earlier listeners first keeps a second call from registering each handler twice.
void Main::listen() {
  unlisten();
  listenedTo_ = stage->weak_from_this();
  activate_ = stage->on(EventType::Activate, [](Event&) { onActivate(); });
  deactivate_ = stage->on(EventType::Deactivate, [](Event&) { onDeactivate(); });
  keyDown_ = stage->on(EventType::KeyDown, [](Event& e) { onKeyDown(e); });
  keyUp_ = stage->on(EventType::KeyUp, [](Event& e) {
    e.preventDefault();
    e.stopImmediatePropagation();
  });
}

// Can be called repeatedly: an id of 0 means no listener. If the stage is already gone, the lock
// gives null and the ids are only cleared.
void Main::unlisten() {
  auto root = listenedTo_.lock();
  for (ListenerId* id : {&activate_, &deactivate_, &keyDown_, &keyUp_}) {
    if (root && *id) root->off(*id);
    *id = 0;
  }
  listenedTo_.reset();
}

// Cancelling before adding keeps notifications from an earlier departure from standing beside the
// new ones.
void Main::onDeactivate() {
  LocalNotifications::cancelAllNotifications();
  LocalNotifications::addAllNotifications();
  Assets::sfxGroup().pauseAll();
  pauseAll();
}

void Main::onActivate() {
  LocalNotifications::cancelAllNotifications();
  Assets::sfxGroup().resumeAll();
  unpauseAll();
}

// Every key stops here: the back key never closes the game, and popups never
// see it. The pause key (a controller's Start) is the back key of a game only.
// Escape (and a controller's B) closes the popup on top as its close control
// does; a popup without one (the terms, a won level's) stays, an ad plays on.
// With none open it is the back key. F1 opens how to play in the browser, on
// every screen.
void Main::onKeyDown(Event& e) {
  e.preventDefault();
  e.stopImmediatePropagation();
  if (e.keyCode == KEY_HELP) {
    WebLinks::open(WebLinks::Page::HowToPlay);
    return;
  }
  if (e.keyCode == KEY_ESCAPE) {
    if (Node* top = MvkFocus::topModal()) {
      if (auto* popup = dynamic_cast<MvkPopup*>(top)) popup->pressCloseControl();
      return;
    }
  } else if (e.keyCode != KEY_BACK && e.keyCode != KEY_PAUSE) {
    return;
  }
  auto title = std::dynamic_pointer_cast<TitleScreen>(currentScreen);
  if (title && e.keyCode != KEY_PAUSE)
    title->handleExit();
  else if (auto game = std::dynamic_pointer_cast<GameScreen>(currentScreen))
    game->handlePausePopup();
}
