/*
 * Builds the hub out of buttons, a logo and a coin counter, and answers each tap by opening
 * another screen or laying a popup on top. initialize creates the parts and hooks the click
 * handlers to them; the handlers then call Screens or add a popup as a child. Because popups are
 * ordinary children, rebuilt can read from the child list which ones are open and in what order,
 * and dispose can empty that list. The coin counter is shared with the gift popup, and the
 * sparkles exist only if a gift was due during initialize.
 */
#include "game/screens/TitleScreen.h"

#include <functional>
#include <vector>

#include "game/ArtCatalogue.h"
#include "game/Assets.h"
#include "game/Locale.h"
#include "game/Registry.h"
#include "game/Skin.h"
#include "game/hud/DailyRewardPopup.h"
#include "game/hud/DisplayCoins.h"
#include "game/hud/ExitPopup.h"
#include "game/hud/HelpPopup.h"
#include "game/hud/OkPopup.h"
#include "game/meta/LocalNotifications.h"
#include "game/screens/Screens.h"
#include "mavik/core/MvkCore.h"
#include "mavik/fx/MvkEmitter.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/utils/MvkArt.h"

namespace {

void buttonSound() { Assets::sfxGroup().play("sndButtonPressed"); }

// No new sparkle comes for this many frames once the gift is tapped.
constexpr int SPARKLES_STOPPED = 100000;

}  // namespace

TitleScreen::TitleScreen(bool openHelp) : openHelp_(openHelp) { name = "titleScreen"; }

// The order matters twice: the sparkles take their size from gift_, so the gift button must exist
// first, and the help popup comes last so that it lies above the buttons and the counter.
void TitleScreen::initialize() {
  MvkScreen::initialize();
  layoutLogo();
  layoutPlayButton();
  layoutThemesButton();
  layoutHelpButton();
  layoutGiftButton();
  if (DailyRewardPopup::isGiftDue()) startGiftSparkles();
  layoutCoins();
  // The board and the shop read the palettes afterwards.
  Skin::populateColors(10);
  if (openHelp_) onHelp();
}

void TitleScreen::layoutLogo() {
  double s = MvkCore::scale;
  logo_ = BitmapNode::create(MvkArt::getBmpAtFrame(ArtCatalogue::GameLogo, 1, 2));
  logo_->name = "logo";
  logo_->x = 136 * s;
  logo_->y = 135 * s;
  logo_->mouseEnabled = false;
  addChild(logo_);
}

void TitleScreen::layoutPlayButton() {
  double s = MvkCore::scale;
  play_ = MvkButton::create(MvkArt::getBmpAtFrame(ArtCatalogue::BtnGoldXXL, 1),
                            MvkArt::getBmpAtFrame(ArtCatalogue::BtnGoldXXL, 2));
  play_->name = "btnPlay";
  play_->setOffsets(0, 10);
  // The stored level counts from 0 and the label from 1, so a stored 4 is shown as 5; with no
  // player the label shows 1.
  int level = Registry::player ? Registry::player->lastUnlockedLevel : 0;
  std::string label = Locale::LEVEL[Locale::lang] + " " + std::to_string(level + 1);
  play_->addText(label, MvkButton::ALL, "_Heavitas", 44, 0xFFFFFF, true, 0, 0, 0, 0, "center",
                 "txtPlay");
  play_->addGlowToTextNamed("txtPlay", 0xE19011, 1, 4 * s, 4 * s, 400);
  // Centred on 240 points. The button's width is already at the current scale, so only the 240 is
  // multiplied by s.
  play_->x = 240 * s - play_->width() / 2;
  play_->y = 480 * s;
  play_->on(EventType::Click, [this](Event&) { onPlay(); });
  addChild(play_);
}

// The button is not on the screen yet: the caller adds it after setting its icon or text and its
// click handler.
std::shared_ptr<MvkButton> TitleScreen::smallButton(double x, const std::string& buttonName) {
  double s = MvkCore::scale;
  auto b = MvkButton::create(MvkArt::getBmpAtFrame(ArtCatalogue::BtnBlack, 1),
                             MvkArt::getBmpAtFrame(ArtCatalogue::BtnBlack, 2));
  b->name = buttonName;
  b->setOffsets(0, 8);
  b->x = x * s;
  b->y = 600 * s;
  return b;
}

void TitleScreen::layoutThemesButton() {
  themes_ = smallButton(50, "btnThemes");
  themes_->addImage(MvkArt::getBmpAtFrame(ArtCatalogue::IconTheme, 1), MvkButton::ALL, true, 0, -3);
  themes_->on(EventType::Click, [this](Event&) { onThemes(); });
  addChild(themes_);
}

void TitleScreen::layoutHelpButton() {
  double s = MvkCore::scale;
  help_ = smallButton(340, "btnHelp");
  help_->addText("?", MvkButton::ALL, "_Heavitas", 44, 0xFFFFFF, true, 0, 0, -4, 0, "center",
                 "txtHelp");
  help_->addGlowToTextNamed("txtHelp", 0x000000, 0.7, 4 * s, 4 * s, 400);
  help_->on(EventType::Click, [this](Event&) { onHelp(); });
  addChild(help_);
}

void TitleScreen::layoutGiftButton() {
  gift_ = smallButton(195, "btnGift");
  gift_->addImage(MvkArt::getBmpAtFrame(ArtCatalogue::IconGift0, 1), MvkButton::ALL, true, 0, -3);
  gift_->on(EventType::Click, [this](Event&) { onGift(); });
  addChild(gift_);
}

void TitleScreen::startGiftSparkles() {
  double s = MvkCore::scale;
  sparkles_ = MvkEmitter::create({MvkArt::getBmpAtFrame(ArtCatalogue::FXStarYellow, 1)}, gift_);
  sparkles_->name = "giftSparkles";
  sparkles_->mouseEnabled = false;
  sparkles_->mouseChildren = false;
  ParticleProperties p;
  // Stars start anywhere over the button and rise: two to three points up per step, against at
  // most half a point sideways.
  p.xOffsetMin = 0, p.xOffsetMax = gift_->width();
  p.yOffsetMin = 0, p.yOffsetMax = gift_->height();
  p.xVelocityMin = -0.5 * s, p.xVelocityMax = 0.5 * s;
  p.yVelocityMin = -3 * s, p.yVelocityMax = -2 * s;
  p.angularVelocityMin = p.angularVelocityMax = 0;
  p.alphaStart = p.alphaEnd = 1;
  p.scaleStart = 1, p.scaleEnd = 0.1;
  p.lifeTimeMin = 15, p.lifeTimeMax = 25;
  sparkles_->setProperties(p);
  // With one new star every 3 frames and lives of 15 to 25, about five to eight show at once.
  sparkles_->frequency = 3;
  // A decoration: thirty pictures a second show it as well as sixty, and
  // spare the title half its wake-ups.
  sparkles_->pictureEvery = 2;
  sparkles_->setBurst(1, -1);  // for as long as it lives
  addChild(sparkles_);
}

void TitleScreen::layoutCoins() {
  coins_ = DisplayCoins::create(Registry::player ? Registry::player->totalCoins : 0, 1.5, 32,
                                0xFFFFFF, 150, 40);
  addChild(coins_);
  align(*coins_, RIGHT, TOP, 20, 10);
}

void TitleScreen::onPlay() {
  buttonSound();
  // A level left in progress comes back as it was; else the level to play,
  // or the guided first game while the player has never begun it.
  if (!Screens::resumeLevel()) Screens::openCurrentLevel(true);
}

void TitleScreen::onThemes() {
  buttonSound();
  Screens::openSkins();
}

void TitleScreen::onHelp() {
  buttonSound();
  addChild(std::make_shared<HelpPopup>());
}

// The sparkles do not start again on this screen afterwards, since a due gift is looked for only
// in initialize.
void TitleScreen::onGift() {
  buttonSound();
  // The sparkles on screen live out their lifetime; no new one comes.
  if (sparkles_) sparkles_->frequency = SPARKLES_STOPPED;
  // The popup goes on whichever screen is current; with none, nothing opens.
  if (auto screen = MvkCore::currentScreen)
    screen->addChild(std::make_shared<DailyRewardPopup>(coins_));
}

// A popup that has left the screen by itself may still be held in exitPopup_, but it has no
// parent; it counts as closed and a new one is made.
void TitleScreen::handleExit() {
  if (!exitPopup_ || !exitPopup_->parent()) {
    exitPopup_ = std::make_shared<ExitPopup>(Locale::EXIT_TITLE[Locale::lang],
                                             Locale::EXIT_TITLE[Locale::lang]);
    addChild(exitPopup_);
  } else {
    exitPopup_->dispose();
    exitPopup_ = nullptr;
  }
}

// Permission is requested from the popup's callback, not by showing it. notifPopup_ is weak, so it
// does not keep a closed popup alive, and rebuilt uses it to recognise this popup among the
// children.
void TitleScreen::launchRequestNotifPopup(const std::string& /*notifType*/) {
  auto popup = OkPopup::create(
      "", Locale::NOTIF_REQ_GIFT[Locale::lang], [] { LocalNotifications::requestAuthorisation(); },
      22);
  notifPopup_ = popup;
  addChild(popup);
}

// Collects one function per open popup and runs them on the new screen once it is built. They
// receive that screen as an argument and do not capture this one, which may be gone by then.
std::shared_ptr<MvkScreen> TitleScreen::rebuilt() {
  // Each open popup, bottom to top, reopened as a tap opens it, without the
  // button's sound; a gift popup as it stood.
  std::vector<std::function<void(TitleScreen&)>> reopen;
  auto notif = notifPopup_.lock();
  for (int k = 0; k < numChildren(); ++k) {
    Node* child = getChildAt(k).get();
    if (dynamic_cast<HelpPopup*>(child)) {
      reopen.push_back([](TitleScreen& s) { s.addChild(std::make_shared<HelpPopup>()); });
    } else if (auto* gift = dynamic_cast<DailyRewardPopup*>(child)) {
      // The state is copied now because the popup may no longer exist when the function runs. The
      // new screen may have started sparkles of its own, so they are stopped as after a tap.
      reopen.push_back([state = gift->state()](TitleScreen& s) {
        if (s.sparkles_) s.sparkles_->frequency = SPARKLES_STOPPED;
        s.addChild(std::make_shared<DailyRewardPopup>(s.coins_, &state));
      });
    } else if (exitPopup_ && child == exitPopup_.get()) {
      // The new screen has no exit popup yet, so this call opens one rather than closing it.
      reopen.push_back([](TitleScreen& s) { s.handleExit(); });
    } else if (notif && child == notif.get()) {
      reopen.push_back([](TitleScreen& s) { s.launchRequestNotifPopup(); });
    }
  }
  // Built without openHelp even if this screen had it: an open help popup is already in the list
  // and would appear twice.
  auto next = std::make_shared<TitleScreen>();
  // The function is stored in next itself; a shared pointer captured there would form a cycle and
  // the screen would never be freed.
  std::weak_ptr<TitleScreen> weak = next;
  next->restoreAfterBuild = [weak, reopen = std::move(reopen)] {
    if (auto screen = weak.lock())
      for (const auto& open : reopen) open(*screen);
  };
  return next;
}

// The screen keeps no pointer to the gift popup, so it is looked for among the children; with none
// open the answer is true.
bool TitleScreen::settled() const {
  for (int k = 0; k < numChildren(); ++k)
    if (auto* gift = dynamic_cast<const DailyRewardPopup*>(getChildAt(k).get()))
      if (!gift->settled()) return false;
  return true;
}

// Parts held as members go first, then the remaining children, and the base class last. Members
// are set to null, so a second call skips them.
void TitleScreen::dispose() {
  // These are pointers to the members, so the assignment in the loop clears the member itself and
  // not a copy.
  for (auto* b : {&play_, &themes_, &help_, &gift_}) {
    if (!*b) continue;
    (*b)->removeFromParent();
    (*b)->dispose();
    *b = nullptr;
  }
  if (logo_) logo_->removeFromParent();
  logo_ = nullptr;
  if (exitPopup_) exitPopup_->dispose();
  exitPopup_ = nullptr;
  if (sparkles_) sparkles_->dispose();
  sparkles_ = nullptr;
  if (coins_) {
    coins_->removeFromParent();
    coins_->dispose();
  }
  coins_ = nullptr;
  // Popups opened on the screen leave with it.
  while (numChildren() > 0) {
    // This reference keeps the popup alive through its own dispose, even if that takes it off the
    // screen.
    NodePtr child = getChildAt(numChildren() - 1);
    if (auto* d = dynamic_cast<IDisposable*>(child.get())) d->dispose();
    removeChild(child.get());
  }
  MvkScreen::dispose();
}
