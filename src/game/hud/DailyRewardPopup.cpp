#include "game/hud/DailyRewardPopup.h"

#include <algorithm>
#include <cmath>

#include "game/ArtCatalogue.h"
#include "game/Assets.h"
#include "game/Locale.h"
#include "game/Registry.h"
#include "game/hud/DisplayCoins.h"
#include "game/hud/PopupButtons.h"
#include "game/meta/LocalNotifications.h"
#include "game/meta/VessaAds.h"
#include "game/screens/TitleScreen.h"
#include "mavik/core/MvkCore.h"
#include "mavik/save/MvkSave.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/utils/MvkArt.h"
#include "mavik/utils/MvkU.h"
#include "platform/random/Random.h"
#include "platform/services/Services.h"
#include "platform/time/WallClock.h"
#include "platform/tween/Tweens.h"

namespace {

constexpr double TICK = 1.0;       // seconds between countdown updates
constexpr double GIFT_DROP = 0.5;  // seconds the gifts take to settle after a pick

void save() {
  if (MvkCore::localSave) MvkCore::localSave->saveAll();
}

}  // namespace

double DailyRewardPopup::getRemainingSeconds() {
  double now = double(WallClock::nowMs());
  double latest = Registry::player ? Registry::player->latestUpdateOnDailyReward : 0;
  // A pick later than now: the clock went back (or read far ahead at the
  // pick). The period counts from now, so the wait never exceeds it.
  if (latest > now) {
    Registry::player->latestUpdateOnDailyReward = latest = now;
    save();
  }
  return Registry::DAILY_REWARDS_TIME * 60.0 - (now - latest) / 1000;
}

bool DailyRewardPopup::isGiftDue() {
  return !(Registry::player && Registry::player->hasRetrievedDailyReward) ||
         getRemainingSeconds() <= 0;
}

DailyRewardPopup::DailyRewardPopup(std::shared_ptr<DisplayCoins> playerCoins, const State* again)
    : MvkPopup(MvkArt::getBmpAtFrame(ArtCatalogue::PopupEndGameGraph, 1), 80, -1, -1, true,
               0xCC000000, true),
      playerCoins_(std::move(playerCoins)) {
  name = "DailyRewardPopup";
  addButton(
      PopupButtons::plain(ArtCatalogue::BtnClose, "btnClose"), [this] { close(); }, TOP_RIGHT);
  // A gift opened is no longer due, yet that popup stays on its choice.
  bool opened = again && !again->waiting && again->picked();
  if (opened || isGiftDue())
    buildChoice();
  else
    buildWaiting();
  // Must follow buildChoice, which creates the gifts and the video button that resume changes.
  if (opened) resume(*again);
}

DailyRewardPopup::State DailyRewardPopup::state() const {
  State st;
  st.waiting = waiting_;
  st.amounts = amounts_;
  // In the countdown the gifts are null, so all three read as not touchable.
  for (int i = 0; i < 3; ++i) st.giftsTouchable[i] = gifts_[i] && gifts_[i]->mouseEnabled;
  st.watchedRewarded = watchedRewarded_;
  st.rewardedShown = rewarded_ && rewarded_->visible;
  st.okShown = okShown_;
  st.rewardTo = rewardTo_;
  return st;
}

void DailyRewardPopup::resume(const State& again) {
  double s = MvkCore::scale;
  watchedRewarded_ = again.watchedRewarded;
  for (int i = 0; i < 3; ++i) {
    // The height where the drop in pick ends, set directly so that no tween plays again.
    gifts_[i]->y = 160 * s;
    gifts_[i]->mouseEnabled = again.giftsTouchable[i];
    // 0 marks a closed gift, so only opened ones get their coins back.
    if (again.amounts[i] > 0) {
      gifts_[i]->setSelected(true);
      amounts_[i] = again.amounts[i];
      // No fly-in, and no call to payCoins: these coins were paid by the earlier popup.
      showAmount(i, again.amounts[i], false);
    }
  }
  rewarded_->visible = again.rewardedShown;
  if (again.okShown) addOkButton();
  // Shares the holder that the video's callback already has; onAddedToStage then points it at this
  // popup.
  rewardTo_ = again.rewardTo;
}

void DailyRewardPopup::buildWaiting() {
  waiting_ = true;
  double s = MvkCore::scale;
  text_ = addText(CONTENT_TEXT, Locale::DR_COMPLETED[Locale::lang], "_Heavitas", 22, 380, 200,
                  0xFFFFFF, 0, 40);
  text_->name = "txtCountdown";
  text_->addGlowFilter(0x000000, 1, 4 * s, 4 * s, 100);
  addOkButton();
  // In the constructor there is no parent yet, so this cannot reach endCountdown, whose
  // shared_from_this needs an owner that does not exist at that point.
  updateCountdown();
  // Under a second left still takes one tick: the popup is not on the stage yet.
  ticksLeft_ = std::max(1, MvkU::truncToInt(getRemainingSeconds()));
  // Registered with this as owner, so that dispose can cancel it through cancelOwnedBy. Each tick
  // books the next one.
  timer_ = FrameClock::main().later(
      TICK, [this] { tick(); }, this);
}

void DailyRewardPopup::tick() {
  // Ending the countdown disposes this popup: the screen may hold the last reference.
  NodePtr keep = shared_from_this();
  timer_ = 0;
  --ticksLeft_;
  updateCountdown();
  // updateCountdown may just have ended the wait and disposed the popup; booking another tick
  // would then leave a call on a dead object.
  if (!waiting_ || disposed()) return;
  // The tick count ends the wait even if the wall clock was moved meanwhile. With 90.5 seconds
  // left at the start, that is after 90 ticks.
  if (ticksLeft_ <= 0) {
    endCountdown();
    return;
  }
  timer_ = FrameClock::main().later(
      TICK, [this] { tick(); }, this);
}

void DailyRewardPopup::updateCountdown() {
  double remaining = getRemainingSeconds();
  if (remaining <= 0) {
    if (parent()) endCountdown();
    return;
  }
  double ms = remaining * 1000;  // at most a period (getRemainingSeconds)
  // One space before the time: the English text already ends with one.
  std::string lead = Locale::DR_COMPLETED[Locale::lang];
  while (!lead.empty() && lead.back() == ' ') lead.pop_back();
  text_->setText(lead + " " + MvkU::getTimeFromMS(static_cast<int64_t>(ms)));
  text_->y = std::trunc(40 * MvkCore::scale);
}

void DailyRewardPopup::endCountdown() {
  // One tick can arrive here twice, through updateCountdown and through ticksLeft_; only the first
  // call may add a new popup.
  if (!waiting_ || disposed()) return;
  NodePtr keep = shared_from_this();
  waiting_ = false;
  // Being due now, the new popup opens on the choice.
  auto screen = MvkCore::currentScreen;
  // Copied before dispose, which empties playerCoins_.
  auto coins = playerCoins_;
  dispose();
  if (screen) screen->addChild(std::make_shared<DailyRewardPopup>(coins));
}

void DailyRewardPopup::buildChoice() {
  double s = MvkCore::scale;
  text_ = addText(CONTENT_TEXT, Locale::DR_INSTRUCTIONS[Locale::lang], "_Heavitas", 32, 380, 140,
                  0xFFFFFF);
  text_->name = "txtInstructions";
  text_->addGlowFilter(0x000000, 1, 4 * s, 4 * s, 100);
  text_->y = -40;  // device pixels, not scaled

  rewarded_ = MvkButton::create(MvkArt::getBmpAtFrame(ArtCatalogue::BtnRewarded, 1),
                                MvkArt::getBmpAtFrame(ArtCatalogue::BtnRewarded, 2));
  rewarded_->name = "btnRewarded";
  rewarded_->setOffsets(0, 5);
  rewarded_->addText(Locale::OPEN_ANOTHER[Locale::lang], MvkButton::ALL, "_Heavitas", 30, 0xFFFFFF,
                     true, 148, 0, 26, -2, "center", "txtLabel");
  rewarded_->addGlowToTextNamed("txtLabel", 0xF29B12, 0.7, 4 * s, 4 * s, 100);
  addButton(
      rewarded_, [this] { openAnother(); }, BOTTOM_CENTER);
  // Hidden until a first pick finds a video ready.
  rewarded_->visible = false;

  for (int i = 0; i < 3; ++i) {
    MvkArtClass art("IconGift" + std::to_string(i));
    auto gift = MvkButton::create(MvkArt::getBmpAtFrame(art, 1, 1.8, true),
                                  MvkArt::getBmpAtFrame(art, 2, 1.8, true));
    gift->name = "gift" + std::to_string(i);
    gift->setSelected(false);
    (*gift->data)["index"] = i;
    addDisplayObject(gift, 0, 0);
    // Gifts 0, 1 and 2 stand at -215, -75 and 65 points, times the scale.
    gift->x = (-215 + 140 * i) * s;
    gift->y = 140 * s;
    gift->on(EventType::Click, [this, i](Event&) { pick(i); });
    gifts_[i] = gift;
  }
}

void DailyRewardPopup::onAddedToStage() {
  MvkPopup::onAddedToStage();
  // A video's reward still to come lands here, on the popup made again.
  if (rewardTo_) *rewardTo_ = weak_from_this();
  if (waiting_) return;
  // Drawn above this popup and its veil, so the flying coins are seen arriving.
  raisePlayerCoins();
}

void DailyRewardPopup::pick(int i) {
  // Every pick locks all three gifts, so a second tap during the drop ends here.
  if (disposed() || !gifts_[i] || !gifts_[i]->mouseEnabled) return;
  double s = MvkCore::scale;
  gifts_[i]->setSelected(true);
  for (auto& g : gifts_) {
    g->mouseEnabled = false;
    // From 140 to 160 points, a drop of 20. The chosen gift settles along with the others.
    Tweens::to(g, GIFT_DROP, {{"y", 160 * s}});
  }
  // Owed from here until showCoins runs. If the popup is disposed first, dispose pays instead.
  ++picksUnpaid_;
  FrameClock::main().later(
      GIFT_DROP, [this, i] { showCoins(i); }, this);

  auto& player = *Registry::player;
  // The next period counts from the pick, not from the payment. A second gift opened after a video
  // starts it again.
  player.latestUpdateOnDailyReward = double(WallClock::nowMs());
  // The first pick brings the video offer; once the video has been watched, the next pick brings
  // OK instead.
  if (rewardedReady()) {
    if (!watchedRewarded_)
      rewarded_->visible = true;
    else
      addOkButton();
  }
  player.hasRetrievedDailyReward = true;
  save();
}

void DailyRewardPopup::addOkButton() {
  auto ok = PopupButtons::label(ArtCatalogue::BtnPopupBlue, Locale::OK[Locale::lang], 38,
                                PopupButtons::BLUE_GLOW, 10, "btnOK");
  addButton(
      ok, [this] { close(); }, BOTTOM_CENTER);
  okShown_ = true;
}

void DailyRewardPopup::close() {
  Assets::sfxGroup().play("sndButtonPressed");
  auto title = std::dynamic_pointer_cast<TitleScreen>(MvkCore::currentScreen);
  // Asked for while the popup still stands, and only over the title screen.
  if (title && notificationsNotAsked()) title->launchRequestNotifPopup();
  dispose();
}

void DailyRewardPopup::dispose() {
  if (disposed()) return;
  waiting_ = false;
  // Drops the pending tick and any delayed showCoins. This has to come before the payment loop
  // below, or a pick could be paid twice.
  FrameClock::main().cancelOwnedBy(this);
  timer_ = 0;
  for (auto& g : gifts_)
    if (g) Tweens::killTweensOf(g.get());
  // Closed while the gifts were settling: the pick is saved, so are its coins.
  for (; picksUnpaid_ > 0; --picksUnpaid_) payCoins(drawAmount());
  gifts_ = {};
  giftCoins_ = {};  // the frame disposes them with its content
  rewarded_ = nullptr;
  text_ = nullptr;
  // Moved to a local because the counter is still needed after the base class has disposed the
  // content.
  auto playerCoins = std::move(playerCoins_);
  MvkPopup::dispose();
  // A count-up cut short stops where it was: the player's counter is
  // written with the total the profile holds.
  if (playerCoins && Registry::player) playerCoins->setNbCoins(Registry::player->totalCoins);
}

int DailyRewardPopup::drawAmount() {
  const auto& q = Registry::DAILY_COINS_QTIES;
  // The table must hold at least one amount, since the draw is used directly as an index.
  return q[Random::main().below(static_cast<int>(q.size()))];
}

void DailyRewardPopup::showCoins(int i) {
  // Settles the debt before paying, so a dispose from here on does not draw a second amount for
  // the same gift.
  --picksUnpaid_;
  int amount = drawAmount();
  amounts_[i] = amount;
  showAmount(i, amount);
  payCoins(amount);
}

void DailyRewardPopup::payCoins(int amount) {
  reportGift(amount);
  Registry::player->addCoins(amount);
  save();
}

void DailyRewardPopup::openAnother() {
  // Locked before the request, so a double tap cannot ask for two videos.
  rewarded_->mouseEnabled = false;
  rewarded_->visible = false;
  requestRewarded();
}

void DailyRewardPopup::onRewardWatched() {
  if (disposed()) return;
  watchedRewarded_ = true;
  // Only gifts still closed open up again. The next pick locks them all, so one video is worth one
  // gift.
  for (auto& g : gifts_)
    if (!g->selected()) g->mouseEnabled = true;
}

void DailyRewardPopup::raisePlayerCoins() {
  auto screen = MvkCore::currentScreen;
  // The last child is drawn on top. The index belongs to the screen's own children, hence the
  // parent check.
  if (screen && playerCoins_ && playerCoins_->parent() == screen.get())
    screen->setChildIndex(playerCoins_.get(), screen->numChildren() - 1);
}

void DailyRewardPopup::showAmount(int i, int amount, bool fly) {
  double s = MvkCore::scale;
  auto& gift = gifts_[i];
  auto coins = DisplayCoins::create(amount, 1.5, 40);
  coins->name = "giftCoins" + std::to_string(i);
  coins->txtTotalCoins()->name = "txtGiftCoins";  // txtCoins is the title's total
  addDisplayObject(coins, 0, 0);
  // Placed from the gift's position now: a settled gift 0 at (-215, 160) puts its coins at (-185,
  // 110) points.
  coins->x = gift->x + 30 * s;
  coins->y = gift->y - 50 * s;
  giftCoins_[i] = coins;
  setChildIndex(containerContent.get(), numChildren() - 1);
  // Starts before the profile changes: the counter counts up from the old total.
  if (playerCoins_ && fly)
    coins->launchAddCoinFX(amount, playerCoins_->localToGlobal(playerCoins_->getPointCoins()),
                           playerCoins_, playerCoins_->txtTotalCoins());
}

void DailyRewardPopup::reportGift(int amount) {
  // The flag is set before the second pick is possible, so the first gift reports as free and the
  // second as earned by video.
  Services::addResourceEvent(Analytics::Source, "coins", amount, "dailyReward",
                             watchedRewarded_ ? "dailyRewardRV" : "dailyRewardFree");
}

bool DailyRewardPopup::rewardedReady() {
  return Registry::vessaAds && Registry::vessaAds->isRewardedReady();
}

void DailyRewardPopup::requestRewarded() {
  if (!Registry::vessaAds) return;
  // The callback keeps the holder alive, not the popup. A popup made again rewrites what the
  // holder points at, and the reward follows it.
  rewardTo_ = std::make_shared<std::weak_ptr<Node>>(weak_from_this());
  Registry::vessaAds->showRewarded(
      MvkRewardedObj::create(VessaAds::OPEN_ANOTHER, 1, [to = rewardTo_] {
        // When the popup is gone the lock fails and nothing opens. The cast relies on the holder
        // being filled by this class alone.
        if (auto p = to->lock()) static_cast<DailyRewardPopup&>(*p).onRewardWatched();
      }));
}

bool DailyRewardPopup::notificationsNotAsked() {
  return LocalNotifications::getAuthorisationStatus() == NotificationStatus::NotDetermined;
}
