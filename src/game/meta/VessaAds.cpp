#include "game/meta/VessaAds.h"

#include "game/Locale.h"
#include "game/hud/OkPopup.h"
#include "mavik/core/MvkCore.h"
#include "mavik/save/MvkSave.h"
#include "platform/display/Stage.h"

void VessaAds::displayRewardedPopup() {
  auto request = currentRequest();
  std::string type = request ? request->rewardedType : "";
  const LocaleText& message = type == CONTINUE       ? Locale::TILES_CLEANED
                              : type == DOUBLE_COINS ? Locale::DOUBLE_REWARD
                                                     : Locale::GIFT_UNLOCKED;
  if (auto save = MvkCore::localSave) save->saveAll();

  // The request is the one rewarded now, whatever is asked for while the
  // thanks are shown.
  std::weak_ptr<int> alive = aliveToken();
  auto popup = OkPopup::create(Locale::REWARD_WATCHED[Locale::lang], message[Locale::lang],
                               [this, alive, request] {
                                 if (alive.lock()) cacheRewarded();
                                 if (request && request->rewardedCB) request->rewardedCB();
                               });
  popup_ = popup;
  if (Stage* stage = MvkCore::stage) {
    // On top of everything, centred on the device: no screen offsets apply.
    stage->addChild(popup);
    popup->x = stage->stageWidth() / 2.0;
    popup->y = stage->stageHeight() / 2.0;
  }
}

std::shared_ptr<OkPopup> VessaAds::rewardPopup() const {
  auto p = popup_.lock();
  return p && !p->disposed() ? p : nullptr;
}
