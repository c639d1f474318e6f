/*
 * Builds the whole end-of-level plate in its constructor: the headline, a centre button chosen by
 * video readiness, the bottom row, then the coin payment or the points still missing. The buttons
 * only call back into functions the caller passed in; the one thing paid here is the fixed reward
 * of a win not yet paid. The fly-in must start before the profile is credited, and the save comes
 * last so that it holds the new total.
 */
#include "game/hud/EndGamePopup.h"

#include <string>

#include "game/ArtCatalogue.h"
#include "game/Locale.h"
#include "game/Registry.h"
#include "game/hud/DisplayCoins.h"
#include "game/hud/PopupButtons.h"
#include "game/hud/Score.h"
#include "game/meta/VessaAds.h"
#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkScreen.h"
#include "mavik/save/MvkSave.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/utils/MvkArt.h"
#include "platform/services/Services.h"

namespace {

constexpr unsigned REWARDED_GLOW = 0xF29B12;
constexpr double RAISED = 100;   // points the centre button stands above the bottom row
constexpr double ROW_SIDE = 15;  // points from the plate's sides to the bottom row's buttons

// A copy runs: the callback may dispose the popup, which drops the original.
std::function<void()> calling(const std::function<void()>& cb) {
  // Holds a reference to the function object, so cb must be a member that outlives the button, not
  // a temporary. It is read at press time: a callback emptied by dispose() is skipped.
  return [&cb] {
    if (auto copy = cb) copy();
  };
}

}  // namespace

// The back key never reaches the popup: the game screen shows the pause popup.
EndGamePopup::EndGamePopup(Callback onRVToContinueCB, Callback onRVToDoubleCoinsCB,
                           Callback onContinueCB, Callback onHomeCB, Callback onShareCB,
                           Callback onRestartCB, Callback onNextCB,
                           std::shared_ptr<DisplayCoins> coins, std::shared_ptr<Score> score,
                           bool hasSeenRewardedAd, bool hasWon, bool coinsPaid)
    : MvkPopup(MvkArt::getBmpAtFrame(ArtCatalogue::PopupEndGameGraph, 1), 80, -1, -1, true,
               0xCC000000, false),
      onRVToContinue_(std::move(onRVToContinueCB)),
      onRVToDoubleCoins_(std::move(onRVToDoubleCoinsCB)),
      onContinue_(std::move(onContinueCB)),
      onHome_(std::move(onHomeCB)),
      onShare_(std::move(onShareCB)),
      onRestart_(std::move(onRestartCB)),
      onNext_(std::move(onNextCB)),
      coins_(std::move(coins)),
      score_(std::move(score)),
      hasWon_(hasWon) {
  name = "EndGamePopup";
  double s = MvkCore::scale;
  int lang = Locale::lang;
  int scoreValue = score_ ? score_->value() : 0;

  // A loss has a two-line headline and the points-short text below it, so it stands 40 points
  // higher than a win's (-90 against -50).
  std::shared_ptr<MvkText> headline =
      hasWon_ ? addText(CONTENT_TEXT, Locale::OBJECTIVE_COMPLETE[lang], "_Heavitas", 36, 400, 200,
                        0xFFFFFF, 0, -50)
              : addText(CONTENT_TEXT, Locale::YOUR_SCORE[lang] + "\n" + std::to_string(scoreValue),
                        "_Heavitas", 36, 400, 200, 0xFFFFFF, 0, -90);
  headline->name = "txtResult";

  // Made on a loss too, though only a win puts it on the plate, so gainedCoins() is set until
  // dispose().
  gainedCoins_ =
      std::make_shared<DisplayCoins>(Registry::GAINED_END_GAME, 1.5, 48, 0xFFFFFF, 0, 0, "+", 4);
  gainedCoins_->name = "gainedCoins";
  // Named apart from the player's counter, which scripts read as txtCoins.
  if (auto txt = gainedCoins_->txtTotalCoins()) txt->name = "txtGainedCoins";

  // The bottom row stands where the frame puts every button; the centre one 100 points higher.
  bool offerVideo =
      !hasSeenRewardedAd && Registry::vessaAds && Registry::vessaAds->isRewardedReady();
  std::shared_ptr<MvkButton> centre;
  // Without a video to offer, home takes the centre and btnRewarded_ stays null; users of
  // btnRewarded() must expect that.
  if (offerVideo) {
    centre = PopupButtons::plain(ArtCatalogue::BtnRewarded, "btnRewarded");
    centre->setOffsets(0, 6);
    const std::string& label = hasWon_ ? Locale::DOUBLE_COINS[lang] : Locale::MORE_MOVES[lang];
    centre->addText(label, MvkButton::ALL, "_Heavitas", hasWon_ ? 30 : 34, 0xFFFFFF, true, 0, 0, 26,
                    -2, "center", "txtLabel");
    centre->addGlowToTextNamed("txtLabel", REWARDED_GLOW, 0.7, 4 * s, 4 * s, 100);
    btnRewarded_ = centre;
    addButton(centre, calling(hasWon_ ? onRVToDoubleCoins_ : onRVToContinue_), BOTTOM_CENTER);
  } else {
    centre =
        PopupButtons::icon(ArtCatalogue::BtnPopupBlue, ArtCatalogue::HUDHome, -5, 10, "btnHome");
    addButton(centre, calling(onHome_), BOTTOM_CENTER);
  }
  // Shifted after addButton has placed it, since the shift is relative: at a scale of 2 it rises
  // by 200.
  centre->y -= RAISED * s;

  auto right = hasWon_ ? PopupButtons::label(ArtCatalogue::BtnPopupGreen, Locale::NEXT[lang], 24,
                                             PopupButtons::GREEN_GLOW, 6, "btnNext")
                       : PopupButtons::label(ArtCatalogue::BtnPopupGreen, Locale::REPLAY[lang], 24,
                                             PopupButtons::GREEN_GLOW, 6, "btnReplay");
  addButton(right, calling(hasWon_ ? onNext_ : onRestart_), BOTTOM_RIGHT);
  positionButton(*right, BOTTOM_RIGHT, ROW_SIDE);

  auto left = PopupButtons::label(ArtCatalogue::BtnPopupBlue, Locale::SHARE[lang], 24,
                                  PopupButtons::BLUE_GLOW, 6, "btnShare");
  addButton(left, calling(onShare_), BOTTOM_LEFT);
  positionButton(*left, BOTTOM_LEFT, ROW_SIDE);

  if (hasWon_) {
    addDisplayObject(gainedCoins_, 0, 110);
  }
  // With coinsPaid set, a win still shows its amount, but the fly-in, the event and the credit are
  // all skipped.
  if (hasWon_ && !coinsPaid) {
    if (coins_) {
      // The fly-in counts from the old total: it starts before the coins are added.
      Point icon = coins_->getPointCoins();
      double sx = MvkCore::currentScreen ? MvkCore::currentScreen->x : 0;
      double sy = MvkCore::currentScreen ? MvkCore::currentScreen->y : 0;
      // The fly-in wants stage coordinates, so the offsets of counter, icon and screen are added:
      // 600 + 40 + 10 gives 650. This holds while the counter sits directly on the screen and
      // neither is scaled.
      Point dest{coins_->x + icon.x + sx, coins_->y + icon.y + sy};
      gainedCoins_->launchAddCoinFX(Registry::GAINED_END_GAME, dest, coins_,
                                    coins_->txtTotalCoins(), 0, 0);
    }
    // Outside the test for coins_: the win is credited even with no counter to fly to.
    Services::addResourceEvent(Analytics::Source, "coins", Registry::GAINED_END_GAME, "EndGame",
                               "FreeEndGameCoins");
    if (auto player = Registry::player) player->addCoins(Registry::GAINED_END_GAME);
  } else if (!hasWon_) {
    // A score of 420 against an objective of 500 leaves 80, and forCount words the text for that
    // number. Without a score object both terms are 0.
    int missing = (score_ ? score_->scoreObjective() : 0) - scoreValue;
    auto shortText = addText(CONTENT_TEXT,
                             Locale::YOU_RE[lang] + "\n" + std::to_string(missing) +
                                 Locale::POINTS_SHORT.forCount(lang, missing),
                             "_Heavitas", 30, 400, 200, 0xFFFFFF, 0, 30);
    shortText->name = "txtPointsShort";
  }

  // The texts and the coins in front of the buttons.
  setChildIndex(containerContent.get(), numChildren() - 1);

  // Keeps home within reach on a loss when the video holds the centre.
  if (!hasWon_)
    addButton(PopupButtons::plain(ArtCatalogue::BtnClose, "btnClose"), calling(onHome_), TOP_RIGHT);

  if (MvkCore::localSave) MvkCore::localSave->saveAll();
}

void EndGamePopup::dispose() {
  // Emptied first, so a press arriving during the teardown calls nothing. gainedCoins_ is released
  // last and so outlives the base class's dispose().
  onRVToContinue_ = onRVToDoubleCoins_ = onContinue_ = onHome_ = onShare_ = onRestart_ = onNext_ =
      nullptr;
  coins_ = nullptr;
  score_ = nullptr;
  btnRewarded_ = nullptr;
  MvkPopup::dispose();
  gainedCoins_ = nullptr;
}
